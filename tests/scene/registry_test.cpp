// The class registry: names, nesting rules, property order (the game-file
// format depends on it) and initial values.
#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <sstream>

#include "scene/classes.h"
#include "scene/db.h"
#include "scene/engine.h"
#include "scene/gamefile.h"

namespace zorvik {
namespace {

// Joins a class's property names with single blanks in table order, so one string comparison
// checks both which properties exist and their order; a class with no properties gives "".
std::string Names(const TZorClass& cls) {
    std::string out;
    // The separator goes in front of each name but the first, so the result has no leading or
    // trailing blank and matches the hand-written lists exactly.
    for (const PropDef& p : cls.props) out += (out.empty() ? "" : " ") + std::string(p.name);
    return out;
}

// Each pair holds a class name and its property names in the order the registry keeps them; pair i
// must match AllClasses()[i].
TEST(Registry, ClassesInRegistrationOrderWithPropertiesInFileOrder) {
    const std::pair<std::string_view, std::string_view> expected[] = {
        {"TZorDB",
         "Key Id X Y Vis CurKey InitScreen exVarRS exInit exAfterLoad exMouseDown exMouseUp exUpdate exProcess "
         "FileRS FileFonts hxTransLev DefLang Lang LoadingScreen NotSave exLoadImProcess IniFile SoundFile "
         "exKeyDown exExit exMouseMove"},
        {"TZorScreen",
         "Key Id X Y Vis ImBack SizeX SizeY hxDrawFx Agro Modal exInit exAfterLoad exUpdate exProcess Order "
         "exVarRS exShow Tag AllwaysLoad NotSave exRender AutoInit"},
        {"TZorImage",
         "Key Id X Y Vis imImage hxDrawFx PosHor PosVert Scale Angle hxColor hxTrans MousedNotVis exVarRS exInit "
         "exAfterLoad exMouseIn exMouseOut exMouseMove exMouseDown exMouseUp exUpdate exProcess MousedVis Anim "
         "NoMsZorDB Order rX rY ScaleX ScaleY Interpol InterpolSc MsKeep Tag TextId NotSave"},
        {"TZorExScreen",
         "Key Id X Y Vis PosHor PosVert obScreen exVarRS exInit exAfterLoad exMouseIn exMouseOut exMouseMove "
         "exMouseDown exMouseUp exUpdate exProcess Modal exShow Tag NotSave Processing"},
        {"TZorAnim",
         "Key Id X Y Vis ImBack SizeX SizeY hxDrawFx Agro Modal Pos Morph Rep ShowAn Active exStop exStart exAnim "
         "exInit exUpdate Order Angle exVarRS Interpol Tag NotSave exProcess"},
        {"TZorAnKey", "Key Id X Y Vis Count Morph NotSave"},
        {"TZorExAnim", "Key Id X Y Vis PosHor PosVert obAnim Pos Rep Active exVarRS Tag NotSave"},
        {"TZorEffect",
         "Key Id X Y Vis EffectFN DAnim Active exInit exAfterLoad exUpdate exProcess hxColor Order exVarRS Tag "
         "NotSave exStart"},
        {"TZorImList",
         "Key Id X Y Vis RowCount ColCount Space ScrollPos SizeX SizeY ElWidth ElHeight Scale exInit exAfterLoad "
         "exUpdate exProcess Order exVarRS Tag NotSave exMouseIn exMouseOut exMouseDown"},
        {"TZorShape",
         "Key Id X Y Vis hxDrawFx hxColor hxTrans MousedNotVis exVarRS exInit exAfterLoad exMouseIn exMouseOut "
         "exMouseMove exMouseDown exMouseUp exUpdate exProcess MousedVis NoMsZorDB Order rX rY SizeX SizeY Tag "
         "NotSave Crop"},
        {"TZorText",
         "Key Id X Y Vis hxDrawFx hxColor1 hxTrans1 hxColor2 hxTrans2 MousedNotVis exVarRS exInit exAfterLoad "
         "exMouseIn exMouseOut exMouseMove exMouseDown exMouseUp exUpdate exProcess MousedVis NoMsZorDB Order rX "
         "rY SizeX SizeY Font PosHor PosVert TextId AutoEnter EnEnter AutoScale Interval Text Scale Tag NotSave"},
    };
    const auto& all = AllClasses();
    // The size check comes first so the indexed loop below cannot read past the expected table
    // when a class is added or dropped.
    ASSERT_EQ(all.size(), std::size(expected));
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i]->name, expected[i].first);
        EXPECT_EQ(Names(*all[i]), expected[i].second) << expected[i].first;
        for (const PropDef& p : all[i]->props) {
            // A script property is recognised only by the "ex" prefix of its name; substr(0, 2) on
            // a shorter name returns the whole name, which then compares unequal.
            bool isScript = p.name.substr(0, 2) == "ex";
            EXPECT_EQ(p.IsScript(), isScript) << all[i]->name << "." << p.name;
            // At least one getter must be set for each property, whatever its encoding, because
            // other tests read values through these getters.
            EXPECT_TRUE(p.getInt || p.getReal || p.getText) << all[i]->name << "." << p.name;
        }
    }
}

TEST(Registry, EncodingsOfKindSpecificProperties) {
    struct Row {
        std::string_view cls, prop;
        PropKind kind;
    };
    // Each row names one property whose kind differs from the plain encodings, such as Real for rX
    // and UInt8 for the transparency fields.
    const Row rows[] = {
        {"TZorImage", "Scale", PropKind::Real},      {"TZorImage", "hxColor", PropKind::UInt32},
        {"TZorImage", "hxTrans", PropKind::UInt8},    {"TZorImage", "PosHor", PropKind::PosHor},
        {"TZorImage", "rX", PropKind::Real},          {"TZorText", "PosVert", PropKind::PosVert},
        {"TZorAnKey", "Count", PropKind::UInt16},     {"TZorDB", "hxTransLev", PropKind::UInt8},
        {"TZorScreen", "AutoInit", PropKind::Bool},   {"TZorEffect", "DAnim", PropKind::Real},
        {"TZorText", "Interval", PropKind::Real},     {"TZorEffect", "hxColor", PropKind::UInt32},
    };
    for (const Row& r : rows) {
        const TZorClass* cls = FindClass(r.cls);
        ASSERT_NE(cls, nullptr);
        // IndexOf gives a negative value for a name the class lacks; the ASSERT_GE stops the test
        // before the cast to size_t would turn -1 into a huge index.
        int i = cls->IndexOf(r.prop);
        ASSERT_GE(i, 0) << r.cls << "." << r.prop;
        EXPECT_EQ(cls->props[static_cast<size_t>(i)].kind, r.kind) << r.cls << "." << r.prop;
    }
}

TEST(Registry, AllowedChildren) {
    // For each parent, the children that may be created under it; the three leaf containers and
    // TZorAnKey have narrow or empty lists.
    const std::pair<std::string_view, std::string_view> table[] = {
        {"TZorDB", "TZorScreen TZorAnim"},
        {"TZorScreen", "TZorImage TZorExScreen TZorAnim TZorExAnim TZorEffect TZorImList TZorShape TZorText"},
        {"TZorImage", "TZorImage TZorExScreen TZorAnim TZorExAnim TZorEffect TZorImList TZorShape TZorText"},
        {"TZorShape", "TZorImage TZorExScreen TZorAnim TZorExAnim TZorEffect TZorImList TZorShape TZorText"},
        {"TZorAnim", "TZorAnKey"},
        {"TZorAnKey", "TZorImage"},
        {"TZorText", "TZorText"},
        {"TZorExScreen", ""},
        {"TZorExAnim", ""},
        {"TZorEffect", ""},
        {"TZorImList", ""},
    };
    for (const auto& [parent, children] : table) {
        std::string allowed;
        // All eleven class names are tried as children of each parent, including TZorScreen,
        // TZorAnKey and TZorDB, so a class allowed where the table says it is not shows up as an
        // extra name.
        for (const char* child : {"TZorImage", "TZorExScreen", "TZorAnim", "TZorExAnim", "TZorEffect", "TZorImList",
                                  "TZorShape", "TZorText", "TZorScreen", "TZorAnKey", "TZorDB"})
            if (FindClass(child)->AllowsParent(parent)) {
                std::string c = child;
                allowed += (allowed.empty() ? "" : " ") + c;
            }
        // Compare as sets: order of the listing above is not the rule.
        std::istringstream want{std::string(children)}, got{allowed};
        // Splitting on whitespace into a set ignores order and repeated names; an empty expected
        // string yields an empty set, which is what a leaf parent such as TZorExScreen must give.
        std::set<std::string> w{std::istream_iterator<std::string>(want), {}};
        std::set<std::string> g{std::istream_iterator<std::string>(got), {}};
        EXPECT_EQ(g, w) << parent;
    }
}

// The table's initial values are what a fresh element reads back, and what the
// tools write for properties an author leaves out.
TEST(Registry, DefaultsMatchFreshElements) {
    Engine engine;
    TZorDB& db = engine.DB();
    // The root takes only screens and anims, and a key only an anim as parent, so these four are
    // built by hand and the other seven classes go under the screen.
    TZorElement& screen = *CreateChild(db, "TZorScreen");
    TZorElement& anim = *CreateChild(db, "TZorAnim");
    TZorElement& key = *CreateChild(anim, "TZorAnKey");
    std::vector<TZorElement*> fresh = {&db, &screen, &anim, &key};
    for (const char* cls : {"TZorImage", "TZorExScreen", "TZorExAnim", "TZorEffect", "TZorImList", "TZorShape",
                            "TZorText"})
        fresh.push_back(CreateChild(screen, cls));
    // Together with the loop, this count makes each registered class appear exactly once; index 8
    // is then TZorImList, the fifth class pushed after the four built by hand.
    ASSERT_EQ(fresh.size(), AllClasses().size());
    for (TZorElement* e : fresh) {
        ASSERT_NE(e, nullptr);
        // DefaultValues gives one RawValue per property, in props order; only the field that
        // matches the property's encoding (i, r or s) is compared.
        std::vector<RawValue> defaults = DefaultValues(e->Class());
        const auto& props = e->Class().props;
        for (size_t i = 0; i < props.size(); ++i) {
            const PropDef& p = props[i];
            switch (p.Encoding()) {
                case PropEncoding::I32:
                    EXPECT_EQ(p.getInt(*e), defaults[i].i) << e->ClassName() << "." << p.name;
                    break;
                case PropEncoding::F64:
                    // Exact double equality is intended: a fresh element must hold the table's
                    // value unchanged, not merely a close one.
                    EXPECT_EQ(p.getReal(*e), defaults[i].r) << e->ClassName() << "." << p.name;
                    break;
                case PropEncoding::Str:
                    EXPECT_EQ(p.getText(*e), defaults[i].s) << e->ClassName() << "." << p.name;
                    break;
            }
        }
    }
    // Initial values that are not visible through the defaults column.
    EXPECT_TRUE(screen.MousedNotVis);
    EXPECT_TRUE(anim.MousedNotVis);
    EXPECT_TRUE(fresh[8]->NoMsZorDB);  // the image list
}

TEST(Registry, FactoryRefusesUnknownAndMisplacedClasses) {
    Engine engine;
    TZorDB& db = engine.DB();
    // TZorImage accepts only a screen, an image or a shape as parent, so the root refuses it.
    EXPECT_EQ(CreateChild(db, "TZorImage"), nullptr);   // not allowed under the root
    EXPECT_EQ(CreateChild(db, "tzorscreen"), nullptr);  // class names match exactly
    // TZorDB has no allowed parent at all, so not even the root can hold a second root.
    EXPECT_EQ(CreateChild(db, "TZorDB"), nullptr);
    EXPECT_EQ(CreateChild(db, "TNothing"), nullptr);
    // None of the four refused calls may leave a partly made child attached to the root.
    EXPECT_EQ(db.ChildCount(), 0u);
    TZorElement* screen = CreateChild(db, "TZorScreen");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->ClassName(), "TZorScreen");
    // Owner must be the parent given to CreateChild, not some other element.
    EXPECT_EQ(&screen->Owner(), &db);
}

}  // namespace
}  // namespace zorvik
