#pragma once
// The two commands that must exist before the rest of the add-on is built: "AsistentCine" lets the
// assistant recognise the host instance it runs in, "FilmCadre" advances a waiting film capture.

#include <functional>
#include <string>

#include "core/Error.hpp"

namespace QV::Host {
class Host;
}

namespace QV::AcBridge {

// Answers {"ok": true, "data": {"proces": fingerprint}} on the calling thread; the fingerprint
// source must be made once per process and never change.
Core::Status registerAsistentCineCommand(Host::Host& host, std::function<std::string()> amprentaInstantei);

// Runs the film step on the main thread and always answers {"ok": true}.
Core::Status registerFilmCadreCommand(Host::Host& host, std::function<void()> filmCadreRaspuns);

}  // namespace QV::AcBridge
