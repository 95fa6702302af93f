// The class registry: every element class with its name, the classes allowed
// as its parent, its published properties in game-file order, and its factory.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "scene/props.h"

namespace zorvik {

class TZorElement;

struct TZorClass {
    std::string_view name;
    std::vector<std::string_view> allowedParents;
    std::vector<PropDef> props;
    // Creates an element of this class as the last child of `parent`; null for the root class.
    TZorElement* (*create)(TZorElement& parent) = nullptr;

    // Index of the property named so, ignoring the case of ASCII letters; -1 if none.
    int IndexOf(std::string_view name) const;
    bool AllowsParent(std::string_view parentClass) const;

    // Builds the name index; called once when the class is built.
    void Seal();

private:
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, int, NameHash, std::equal_to<>> byUpperName_;
};

// Every class in registration order: TZorDB, TZorScreen, TZorImage, TZorExScreen,
// TZorAnim, TZorAnKey, TZorExAnim, TZorEffect, TZorImList, TZorShape, TZorText.
const std::vector<const TZorClass*>& AllClasses();

// The class with exactly this name, or null.
const TZorClass* FindClass(std::string_view exactName);

// The class tables, one per kind (defined beside each kind).
const TZorClass& DBClass();
const TZorClass& ScreenClass();
const TZorClass& ImageClass();
const TZorClass& ExScreenClass();
const TZorClass& AnimClass();
const TZorClass& AnKeyClass();
const TZorClass& ExAnimClass();
const TZorClass& EffectClass();
const TZorClass& ImListClass();
const TZorClass& ShapeClass();
const TZorClass& TextClass();

// Rows shared by many classes: the base's five and the base fields that kinds publish.
namespace baseprops {
PropDef Key();
PropDef Id();
PropDef X();
PropDef Y();
PropDef Vis();
PropDef Script(std::string_view name);  // one of the twelve element scripts, by its "ex..." name
PropDef MousedVis();
PropDef MousedNotVis();
PropDef NoMsZorDB();
PropDef Order();
PropDef RX();
PropDef RY();
PropDef MsKeep();
PropDef Tag();
PropDef NotSave();
PropDef AutoInit();
}  // namespace baseprops

}  // namespace zorvik

namespace zorvik {

// A class table: the base's five properties (Key, Id, X, Y, Vis) followed by
// the kind's own, with the name index built.
TZorClass BuildClass(std::string_view name, std::vector<std::string_view> allowedParents,
                     std::vector<PropDef> kindProps, TZorElement* (*create)(TZorElement&));

// Parent lists shared by the kinds.
extern const std::vector<std::string_view> kScreenContentParents;  // screen, image, shape

}  // namespace zorvik
