// The drawn controls of an extension page: a value row with a label and an
// editable value, a picture button and a list button. Each control keeps its
// rendered picture, so painting and scrolling only copy pictures.
#pragma once

#include <QImage>
#include <QPainterPath>
#include <QRect>
#include <QString>

#include <cstdint>

class QPainter;

namespace toliva {

class CKwMMCtrl {
public:
    CKwMMCtrl() = default;
    // The page deletes its controls through this base.
    virtual ~CKwMMCtrl() = default;
    CKwMMCtrl(const CKwMMCtrl&) = delete;
    CKwMMCtrl& operator=(const CKwMMCtrl&) = delete;

    virtual bool IsEditable() const { return false; }
    virtual QString GetText() const { return {}; }
    virtual void Draw(QPainter& g, const QString& fontFamily) {}

    // Builds the rounded outline at the relative size with the given inset,
    // once until pathBuilt is cleared.
    const QPainterPath& RoundedPath(double inset);
    // Absolute place of the control from its relative rectangle, the page
    // rectangle and the origin; clipped to the page (see Place in the .cpp).
    void Place();
    int Width() const { return relRight - relLeft; }
    int Height() const { return relBottom - relTop; }
    QRect VisibleRect() const { return QRect(visX, visY, visW, visH); }

    int32_t kind = 0;     // 1 list button, 2 page button, 3 value row
    int32_t subKind = 0;  // the row or button number within its kind
    int32_t tag = 0;
    uint32_t textColour = 0;         // COLORREF
    uint32_t fillColour = 0xB4DCDC;  // COLORREF
    uint32_t backColour = 0xFFFFFF;  // COLORREF
    uint8_t cornerStyle = 3;         // 1 left, 2 right, 3 all rounded, else square
    float cornerRadius = 5.0f;
    int32_t relLeft = 0, relTop = 0, relRight = 1, relBottom = 1;
    int32_t pageLeft = 0, pageTop = 0, pageRight = 4000, pageBottom = 4000;
    int32_t originX = 0, originY = 0;
    QRect valueBox = QRect(0, 0, 1, 1);  // host coordinates; the edit box goes here
    QRect listPart;                      // page-relative
    bool hasListPart = false;
    QString label;
    QString secondLine;
    QString thirdText, fourthText;
    QString picture1, picture2;  // full paths
    float fontSize = 16.0f;      // pixels
    float drawScale = 1.0f;
    uint8_t valueType = 0;  // 1, 2: int with "%d"; 3: double with "%G"; else the string
    void* data = nullptr;   // the page's item bound to the control
    int32_t visX = 0, visY = 0, visW = 0, visH = 0;
    int32_t srcX = 0, srcY = 0;
    int32_t intValue1 = 0, intValue2 = 0;
    double doubleValue = 0.0;
    QString stringValue;
    QImage cache;
    QPainterPath path;
    bool pathBuilt = false;
    bool pressed = false;
    bool listPartHit = false;
};

class CKwMMCtrl_LabelEdit : public CKwMMCtrl {
public:
    bool IsEditable() const override { return true; }
    QString GetText() const override;
    void Draw(QPainter& g, const QString& fontFamily) override;
};

class CKwMMCtrl_BitmapButton : public CKwMMCtrl {
public:
    void Draw(QPainter& g, const QString& fontFamily) override;
};

class CKwMMCtrl_ListButton : public CKwMMCtrl {
public:
    void Draw(QPainter& g, const QString& fontFamily) override;
};

// "%G" of the C runtime in the C locale ("1E+07", "0.001", "INF").
QString FormatGeneral(double value);

// The text colour of a row whose typed text is not a valid value (COLORREF).
inline constexpr uint32_t kInvalidValueColour = 0x0000FF;

}  // namespace toliva
