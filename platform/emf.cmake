# Metafile engine: recorder, writers, player (platform/emf). The file checks
# use libUEMF, which Debian ships without a pkg-config file.
set(PLATFORM_EMF_SOURCES
  emf/EmfCheck.cpp
  emf/EmfDisplayList.cpp
  emf/EmfImages.cpp
  emf/EmfInfo.cpp
  emf/EmfPlayer.cpp
  emf/EmfRecorder.cpp
  emf/EmfWriter.cpp
  emf/WmfWriter.cpp
)
target_sources(toliva_platform PRIVATE ${PLATFORM_EMF_SOURCES})
find_library(UEMF_LIB uemf REQUIRED)
find_path(UEMF_INCLUDE_DIR uemf.h REQUIRED)
target_include_directories(toliva_platform SYSTEM PUBLIC ${UEMF_INCLUDE_DIR})
target_link_libraries(toliva_platform PUBLIC ${UEMF_LIB})
