/*
 * Defines the image, shape and text element classes. Each has a property table built once on first
 * use and a factory that makes the element under a parent. Images hold a shared picture-registry
 * entry and take their size from the loaded picture's frame times their scales, or 0 before it
 * loads. Texts keep a source text, an optional text id, a font and layout flags. Every setter that
 * can change the result calls Layout, which rebuilds the displayed text with lines separated by
 * NUL characters.
 */
#include "scene/visual.h"

#include <algorithm>

#include "base/numbers.h"
#include "scene/classes.h"
#include "scene/db.h"
#include "scene/engine.h"
#include "scene/prop_fields.h"

namespace zorvik {

namespace {

// Downcasts by static_cast for the property accessors below; each table uses only the cast for its
// own class.
TZorImage& Img(TZorElement& e) { return static_cast<TZorImage&>(e); }
const TZorImage& Img(const TZorElement& e) { return static_cast<const TZorImage&>(e); }
TZorText& Txt(TZorElement& e) { return static_cast<TZorText&>(e); }
const TZorText& Txt(const TZorElement& e) { return static_cast<const TZorText&>(e); }

// This is the factory handed to BuildClass: it makes a T under the given parent and returns it as
// a plain element pointer.
template <class T>
TZorElement* Create(TZorElement& parent) {
    return &TZorElement::Make<T>(parent);
}

// The properties shared by shapes and texts after their colours, in file order.
std::vector<PropDef> PointerScripts() {
    using namespace baseprops;
    // Returns a new vector on each call. Shapes and texts both append it right after their colour
    // properties, so both tables list these entries in the same relative order.
    return {MousedNotVis(), Script("exVarRS"),    Script("exInit"),    Script("exAfterLoad"), Script("exMouseIn"),
            Script("exMouseOut"), Script("exMouseMove"), Script("exMouseDown"), Script("exMouseUp"), Script("exUpdate"),
            Script("exProcess"),  MousedVis(),      NoMsZorDB(),         Order(),               RX(),
            RY()};
}

// Reads and writes go through the virtual size accessors, so for a text, setting SizeX reaches
// TZorText::SetSizeX and lays the text out again; 100 is given as the default.
template <class T>
PropDef SizeProp(std::string_view name, bool horizontal) {
    if (horizontal)
        return IntProp(
            name, PropKind::Int32, [](const TZorElement& e) { return e.GetSizeX(); },
            [](TZorElement& e, int32_t v) { e.SetSizeX(v); }, 100);
    return IntProp(
        name, PropKind::Int32, [](const TZorElement& e) { return e.GetSizeY(); },
        [](TZorElement& e, int32_t v) { e.SetSizeY(v); }, 100);
}

// The setter goes through SetLayoutFlag, not the field, so a change lays the text out again. Any
// nonzero value counts as true; for example, 2 sets the flag.
template <bool TZorText::*F>
PropDef LayoutFlag(std::string_view name) {
    return IntProp(
        name, PropKind::Bool, &GetBoolField<TZorText, F>,
        [](TZorElement& e, int32_t v) { Txt(e).SetLayoutFlag(F, v != 0); }, 0);
}

}  // namespace

// --- image --------------------------------------------------------------------

const TZorClass& ImageClass() {
    using namespace baseprops;
    // Built in an immediately invoked lambda so that the parent list can be extended before
    // BuildClass runs; the static is initialised once, on the first call.
    static const TZorClass cls = [] {
        std::vector<PropDef> props = {
            TextProp(
                "imImage", PropKind::String, [](const TZorElement& e) { return Img(e).ImageName(); },
                [](TZorElement& e, const std::string& v) { Img(e).SetImageName(v); }),
            WordField<TZorImage, &TZorImage::hxDrawFx>("hxDrawFx", 1284),
            PosHorField<TZorImage, &TZorImage::PosHor>("PosHor"),
            PosVertField<TZorImage, &TZorImage::PosVert>("PosVert"),
            RealProp(
                "Scale", [](const TZorElement& e) { return Img(e).Scale(); },
                [](TZorElement& e, double v) { Img(e).SetScale(v); }, 1.0),
            RealProp(
                "Angle", [](const TZorElement& e) { return Img(e).Angle(); },
                [](TZorElement& e, double v) { Img(e).SetAngle(v); }, 0.0),
            ColorHalf<TZorImage, &TZorImage::Color>("hxColor", 0xFFFFFFFF),
            TransHalf<TZorImage, &TZorImage::Color>("hxTrans", 0xFFFFFFFF),
            MousedNotVis(),
            Script("exVarRS"),
            Script("exInit"),
            Script("exAfterLoad"),
            Script("exMouseIn"),
            Script("exMouseOut"),
            Script("exMouseMove"),
            Script("exMouseDown"),
            Script("exMouseUp"),
            Script("exUpdate"),
            Script("exProcess"),
            MousedVis(),
            IntField<TZorImage, &TZorImage::Anim>("Anim"),
            NoMsZorDB(),
            Order(),
            RX(),
            RY(),
            RealField<TZorImage, &TZorImage::ScaleX>("ScaleX", 1.0),
            RealField<TZorImage, &TZorImage::ScaleY>("ScaleY", 1.0),
            BoolField<TZorImage, &TZorImage::Interpol>("Interpol", true),
            BoolField<TZorImage, &TZorImage::InterpolSc>("InterpolSc", true),
            MsKeep(),
            Tag(),
            TextField<TZorImage, &TZorImage::TextId>("TextId"),
            NotSave(),
        };
        // Images may sit under everything screen content may, and also under TZorAnKey.
        std::vector<std::string_view> parents = kScreenContentParents;
        parents.push_back("TZorAnKey");
        return BuildClass("TZorImage", parents, props, &Create<TZorImage>);
    }();
    return cls;
}

TZorImage::TZorImage(TZorElement& parent) : TZorElement(ImageClass(), parent) {}

// Scale and angle are kept as rounded thousandths, so finer values are lost: 1.5 stores 1500, and
// 0.0004 stores 0.
void TZorImage::SetScale(double v) { Scale1000 = RoundToInt32(v * 1000); }
void TZorImage::SetAngle(double v) { Angle1000 = RoundToInt32(v * 1000); }

// A function-local empty string gives a reference that stays valid when no entry is set.
const std::string& TZorImage::ImageName() const {
    static const std::string none;
    return image_ ? image_->name : none;
}

// An empty name gets an entry too, as it always has: it takes part in the
// counting of a screen change's pictures like any other.
void TZorImage::SetImageName(const std::string& name) { image_ = &GetEngine().Images().Request(name, false); }

// This is null before any name is set and while the entry's picture is not loaded.
const TAsphyreImage* TZorImage::Picture() const { return image_ ? image_->image.get() : nullptr; }

// The width is Scale times the frame width times ScaleX, rounded: Scale 0.5, frame 200 and ScaleX
// 1.5 give 150. It is 0 while no picture is loaded.
int32_t TZorImage::GetSizeX() const {
    const TAsphyreImage* picture = Picture();
    return picture ? RoundToInt32(Scale() * picture->PatternWidth() * ScaleX) : 0;
}

// Same as the width, with the frame height and ScaleY.
int32_t TZorImage::GetSizeY() const {
    const TAsphyreImage* picture = Picture();
    return picture ? RoundToInt32(Scale() * picture->PatternHeight() * ScaleY) : 0;
}

// --- shape --------------------------------------------------------------------

const TZorClass& ShapeClass() {
    using namespace baseprops;
    // Colours come first, then the shared pointer scripts, the two sizes, Tag and NotSave, with
    // Crop last.
    static const TZorClass cls = [] {
        std::vector<PropDef> props = {
            WordField<TZorShape, &TZorShape::hxDrawFx>("hxDrawFx", 1284),
            ColorHalf<TZorShape, &TZorShape::Color>("hxColor", 0xFFFFFFFF),
            TransHalf<TZorShape, &TZorShape::Color>("hxTrans", 0xFFFFFFFF),
        };
        for (PropDef& p : PointerScripts()) props.push_back(p);
        props.push_back(SizeProp<TZorShape>("SizeX", true));
        props.push_back(SizeProp<TZorShape>("SizeY", false));
        props.push_back(Tag());
        props.push_back(NotSave());
        props.push_back(BoolField<TZorShape, &TZorShape::Crop>("Crop"));
        return BuildClass("TZorShape", kScreenContentParents, props, &Create<TZorShape>);
    }();
    return cls;
}

TZorShape::TZorShape(TZorElement& parent) : TZorElement(ShapeClass(), parent) {}

// --- text ---------------------------------------------------------------------

const TZorClass& TextClass() {
    using namespace baseprops;
    // Two colour pairs come first: hxColor1/hxTrans1 on Color1 and hxColor2/hxTrans2 on Color2,
    // the second pair defaulting to 0. Then come the shared pointer scripts, then the rest, joined
    // before BuildClass runs.
    static const TZorClass cls = [] {
        std::vector<PropDef> props = {
            WordField<TZorText, &TZorText::hxDrawFx>("hxDrawFx", 1284),
            ColorHalf<TZorText, &TZorText::Color1>("hxColor1", 0xFFFFFFFF),
            TransHalf<TZorText, &TZorText::Color1>("hxTrans1", 0xFFFFFFFF),
            ColorHalf<TZorText, &TZorText::Color2>("hxColor2", 0),
            TransHalf<TZorText, &TZorText::Color2>("hxTrans2", 0),
        };
        for (PropDef& p : PointerScripts()) props.push_back(p);
        std::vector<PropDef> rest = {
            SizeProp<TZorText>("SizeX", true),
            SizeProp<TZorText>("SizeY", false),
            TextProp(
                "Font", PropKind::String, [](const TZorElement& e) { return Txt(e).FontName(); },
                [](TZorElement& e, const std::string& v) { Txt(e).SetFontName(v); }),
            PosHorField<TZorText, &TZorText::PosHor>("PosHor"),
            PosVertField<TZorText, &TZorText::PosVert>("PosVert"),
            TextProp(
                "TextId", PropKind::String, [](const TZorElement& e) { return Txt(e).TextId(); },
                [](TZorElement& e, const std::string& v) { Txt(e).SetTextId(v); }),
            LayoutFlag<&TZorText::AutoEnter>("AutoEnter"),
            LayoutFlag<&TZorText::EnEnter>("EnEnter"),
            LayoutFlag<&TZorText::AutoScale>("AutoScale"),
            RealField<TZorText, &TZorText::Interval>("Interval"),
            TextProp(
                "Text", PropKind::String, [](const TZorElement& e) { return Txt(e).Text(); },
                [](TZorElement& e, const std::string& v) { Txt(e).SetText(v); }),
            RealProp(
                "Scale", [](const TZorElement& e) { return Txt(e).Scale(); },
                [](TZorElement& e, double v) { Txt(e).SetScale(v); }, 1.0),
            Tag(),
            NotSave(),
        };
        props.insert(props.end(), rest.begin(), rest.end());
        std::vector<std::string_view> parents = kScreenContentParents;
        parents.push_back("TZorText");  // texts also nest under texts
        return BuildClass("TZorText", parents, props, &Create<TZorText>);
    }();
    return cls;
}

TZorText::TZorText(TZorElement& parent) : TZorElement(TextClass(), parent) {}

// Each setter stores its value and calls Layout at once, so the displayed text is rebuilt on every
// change.
void TZorText::SetText(const std::string& text) {
    text_ = text;
    Layout();
}

void TZorText::SetTextId(const std::string& id) {
    textId_ = id;
    Layout();
}

void TZorText::SetFontName(const std::string& name) {
    fontName_ = name;
    // The font is looked up by name when it is assigned. When Font() yields none, Layout keeps the
    // text as a single line.
    font_ = GetEngine().fonts.Find(name);
    Layout();
}

void TZorText::SetScale(double scale) {
    scale_ = scale;
    Layout();
}

void TZorText::SetLayoutFlag(bool TZorText::*flag, bool value) {
    this->*flag = value;
    Layout();
}

// The width bounds word wrapping, so a new width lays the text out again.
void TZorText::SetSizeX(int32_t v) {
    Width = v;
    Layout();
}

// Measures the source text as one run at the current scale, not the laid-out lines. It always
// reports success, with width 0 when there is no font.
bool TZorText::TextWidth(double& width) const {
    std::shared_ptr<TAsphyreFont> font = Font();
    width = font ? font->Extent(text_, scale_).width : 0;
    return true;
}

// While a text id is set it decides the text, whatever was assigned. Without
// line breaking (EnEnter) or a font the text is one line; otherwise lines end
// at CR LF or at the two characters "\n", and with AutoEnter words wrap to
// the width. Lines are separated by NUL characters; the last one has none.
void TZorText::Layout() {
    if (!textId_.empty()) text_ = Owner().TranslateKey(textId_);
    std::shared_ptr<TAsphyreFont> font = Font();
    if (!EnEnter || !font) {
        display_ = text_;
        return;
    }

    // Both separators are two characters long, which lets one remove_prefix(end + 2) skip either.
    // For example, a, CR LF, b becomes a, NUL, b, and a trailing break leaves an empty last line.
    std::string lines;
    std::string_view source = text_;
    while (!source.empty()) {
        size_t crlf = source.find("\r\n"), escaped = source.find("\\n");
        size_t end = std::min(crlf, escaped);
        if (end == std::string_view::npos) {
            lines.append(source);
            break;
        }
        lines.append(source.substr(0, end));
        lines += '\0';
        source.remove_prefix(end + 2);
    }
    // Without AutoEnter the split lines are shown as they are, however wide.
    if (!AutoEnter) {
        display_ = std::move(lines);
        return;
    }

    // NULs act as word separators here: with AutoEnter lines break only
    // where the width is exceeded.
    display_.clear();
    // Used to take the leading space off a word that moves to a new line.
    const double spaceWidth = font->Extent(" ", scale_).width;
    double x = 0;
    std::string_view input = lines;
    while (!input.empty()) {
        // The explicit length 2 keeps the NUL in the separator set; a plain literal would end at
        // it.
        size_t end = input.find_first_of(std::string_view(" \0", 2));
        std::string word(input.substr(0, end));
        // Every word after the start of a line carries its leading space and is measured with it.
        if (x != 0) word.insert(word.begin(), ' ');
        const double wordWidth = font->Extent(word, scale_).width;
        // A word that would overflow moves to a new line: its leading space becomes the NUL
        // separator, and x restarts at the word's width less one space. With Width 100, x at 80
        // and " cat" measuring 30, the total of 110 exceeds 100, so " cat" becomes NUL then "cat".
        // The first word on a line is never broken, however wide.
        if (x + wordWidth > Width && x != 0) {
            word[0] = '\0';
            x = wordWidth - spaceWidth;
        } else {
            x += wordWidth;
        }
        display_ += word;
        // npos means the last word was taken; otherwise the separator after the word is skipped
        // too.
        input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    }
}

}  // namespace zorvik
