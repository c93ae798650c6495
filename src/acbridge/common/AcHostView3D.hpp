#pragma once
// Helpers of the 3D view operations of the host interface: the saved-view walk of the navigator,
// the kind words and surface names of elements shown in 3D, the ridge setting of terrain meshes,
// and the window bookkeeping of a resized capture.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "acbridge/common/IAcHost.hpp"
#include "api/Host.hpp"

namespace QV::AcBridge {

// Host Unicode text as UTF-8; a lone surrogate becomes U+FFFD.
std::string TextDinUniString(std::u16string_view text);

// Appends the saved 3D views (perspective, axonometry and camera items) below `item` of the view
// map in walk order; children are read down to depth 12 below the root (depth 0). Levels that
// cannot be read are left out quietly.
void ParcurgeNavigatorul(Host::Host& host, const Host::Guid& item, std::vector<IAcHost::VedereSalvata>& list,
                         int depth);

// "zid", "stalp" … for the host element types, "tip-" and the number for any other.
std::string TipulElementului3D(std::int32_t type);

// The distinct surface names of the element's 3D model in order of first use, from at most 2000
// polygons; `trunchiat` is set when the element has more. Empty when its model cannot be read.
std::vector<std::string> SuprafeteleElementului(Host::Host& host, const Host::Guid& element, bool& trunchiat);

// The name of a material of the 3D model: its surface's name, else its own; empty when unreadable.
std::string NumeMaterial3D(Host::Host& host, std::int32_t index);

std::string NumeAtribut(const Host::Attribute& attribute);

// Changes only the ridge setting of one terrain mesh; the host's code (wrong type for a non-mesh).
Host::Code PuneRidgesMesh(Host::Host& host, const Host::Guid& mesh, std::int16_t value);

// The host's maximized document windows before a resize, to maximize again afterwards. Here no
// window is maximized by the add-on's host, so the list is empty and nothing is restored.
using FereastraDocument = std::uintptr_t;
std::vector<FereastraDocument> FerestreMaximizate();
void Remaximizeaza(const std::vector<FereastraDocument>& windows);

}  // namespace QV::AcBridge
