/*
 * Builds the shape object that measures and draws an element, chosen by the family of its type,
 * and runs its layout. LayoutShapeObject drops the element's old object, zeroes its box and lets a
 * new object measure it. LayoutAccentObject always builds an accent object and runs the base
 * Layout before the accent measuring, because that measuring reads the element, scale and size the
 * base stores.
 */
#include "ShapeObject.h"

#include "ShapeAccent.h"
#include "ShapeBigOperator.h"
#include "ShapeBracket.h"
#include "ShapeChem.h"
#include "ShapeIntegral.h"
#include "ShapeMatrix.h"
#include "ShapeOperator.h"
#include "model/tree/EqElement.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqTypeRoutes.h"

namespace toliva {

void CKwEE_O::Layout(EqElement* e, gp::Graphics*, float s, uint8_t) {
    element = e;
    scale = s;
    // Without an element or an owning equation the base is 1, so size equals scale; with scale 0.7
    // and a font size of 12, size is 8.4.
    const float base = e && e->owner ? e->owner->settings.fontSize : 1.0f;
    size = s * base;
}

void CKwEE_O::Draw(gp::Graphics*, float, float, uint8_t) {}

bool IsShapeObjectType(int32_t type) { return IsShapeObjectFamily(FamilyOfType(type)); }

std::unique_ptr<CKwEE_O> NewShapeObject(int32_t type) {
    switch (FamilyOfType(type)) {
    case EqFamily::Bracket: return std::make_unique<CKwEE_O_Bracket>();
    case EqFamily::Matrix: return std::make_unique<CKwEE_O_Matrix>();
    case EqFamily::Operator: return std::make_unique<CKwEE_O_Operator>();
    case EqFamily::Integral: return std::make_unique<CKwEE_O_integral>();
    case EqFamily::BigOperator: return std::make_unique<CKwEE_O_SPB>();
    case EqFamily::ChemForm: return std::make_unique<CKwEE_O_ChemEForm>();
    // Families without a shape class give null, which LayoutShapeObject leaves as an element with
    // an empty box.
    default: return nullptr;
    }
}

void LayoutShapeObject(EqElement* e, gp::Graphics* graphics, float scale, uint8_t flag) {
    if (!e) return;
    e->shape.reset();
    e->width = e->ascent = e->descent = e->xOffset = 0;
    e->shape = NewShapeObject(e->type);
    if (e->shape) e->shape->Layout(e, graphics, scale, flag);
}

void LayoutAccentObject(EqElement* e, gp::Graphics* graphics, float scale, uint8_t flag, float size,
                        const QString& text, const GlyphOutline* glyph) {
    if (!e) return;
    e->shape.reset();
    auto accent = std::make_unique<CKwEE_O_Accent>();
    CKwEE_O_Accent* object = accent.get();
    e->shape = std::move(accent);
    object->CKwEE_O::Layout(e, graphics, scale, flag);
    object->LayoutAccent(graphics, size, text, glyph, flag);
}

}  // namespace toliva
