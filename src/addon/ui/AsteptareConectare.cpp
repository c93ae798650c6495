#include "addon/ui/AsteptareConectare.hpp"

#include <utility>

namespace QV::Addon::Ui {

void AsteptareConectare::Completeaza(RezultatConectare rezultat) {
    {
        std::lock_guard lock(mutex_);
        rezultat_ = std::move(rezultat);
        gata_ = true;
    }
    cv_.notify_all();
}

std::optional<RezultatConectare> AsteptareConectare::Asteapta(std::chrono::steady_clock::duration termen) {
    const auto limita = std::chrono::steady_clock::now() + termen;
    std::unique_lock lock(mutex_);
    if (!cv_.wait_until(lock, limita, [this] { return gata_; })) return std::nullopt;
    return rezultat_;
}

}  // namespace QV::Addon::Ui
