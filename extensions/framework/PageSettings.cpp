/*
 * Reads the interface scale and language settings the pages share, and converts colours for
 * drawing.
 */
#include "extensions/framework/PageSettings.h"

#include "platform/AppContext.h"
#include "platform/RegKey.h"
#include "platform/Utilities.h"

namespace toliva {

float PageScaleFromStep(int step, float screenScale) {
    static constexpr float kSteps[] = {1.0f, 1.25f, 1.5f, 1.75f, 2.0f};
    // Steps 1..5 index kSteps directly, e.g. step 3 gives 1.5; step 0 with a screen scale of 1.6
    // falls to the thresholds and also gives 1.5.
    int index = step - 1;
    if (index < 0 || index > 4) {
        // NaN or a screen below 1.25 reaches no step above the first.
        index = screenScale > 1.99f   ? 4
                : screenScale > 1.74f ? 3
                : screenScale > 1.49f ? 2
                : screenScale > 1.24f ? 1
                                      : 0;
    }
    return kSteps[index];
}

float ReadPageScale(float screenScale) {
    RegKey key;
    int step = 0;
    if (OpenRegKey(QStringLiteral("Software\\Toliva\\TBP"), key))
        ReadRegDword(key, QStringLiteral("AppUISS"), step, 0);
    return PageScaleFromStep(step, screenScale);
}

int ReadPageLanguage() { return ReadLanguageSelection(2); }

QString PageLanguageCode(int lanSel) { return lanSel == 2 ? QStringLiteral("cn") : QStringLiteral("en"); }

QString HostProgramFolder() { return GetModuleFolder(); }

// Swaps the red and blue bytes and sets full alpha: 0x00123456 becomes 0xFF563412.
uint32_t ColorrefToArgb(uint32_t c) { return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu); }

}  // namespace toliva
