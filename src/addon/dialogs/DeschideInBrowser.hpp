#pragma once
// Opening a web address in the default browser or a folder in the file manager.
//
// Only an "https://" address or an existing absolute folder is opened: the render and signing
// palettes hand this outside addresses, so any other scheme, a relative path or a text beginning
// with "-" is refused and logged, and nothing starts. The system's opener is `xdg-open`, started
// with an argument vector (never through a shell); tests put a recording opener in its place.

#include <functional>
#include <string>
#include <string_view>

namespace QV::AcBridge {

// Receives the accepted address or folder, unchanged.
using DeschizatorSistem = std::function<void(const std::string& tinta)>;

// Replaces the opener and answers the previous one; an empty function restores `xdg-open`.
DeschizatorSistem PuneDeschizatorul(DeschizatorSistem deschizator);

// An empty text does nothing; the outcome is not reported.
void DeschideInBrowser(std::string_view adresa);

// Whether DeschideInBrowser would open the text.
bool SePoateDeschide(std::string_view adresa);

}  // namespace QV::AcBridge
