// The node types a layout file can hold ("Sprite", "Label", "Button"...), registered with the
// layout loader the first time it is used. Each type's properties are in docs/layout-format.md.
#pragma once

namespace eng {

void registerBuiltinLayoutTypes();

}  // namespace eng
