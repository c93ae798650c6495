#pragma once
// The wait of the platform-connection route for the browser sign-in: shared between the route
// (the main thread, which waits with a deadline) and the sign-in flow's completion callback (its
// loopback listener thread). Whichever side lets go last frees it, so a completion that arrives
// after the route gave up writes into a waiter only it still holds.

#include <array>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace QV::Addon::Ui {

struct RezultatConectare {
    int cod = 0;
    std::array<std::string, 4> texte;
    friend bool operator==(const RezultatConectare&, const RezultatConectare&) = default;
};

class AsteptareConectare {
public:
    // How long the route waits for the user to finish signing in.
    static constexpr std::chrono::seconds kTermen{200};

    static std::shared_ptr<AsteptareConectare> Creeaza() { return std::make_shared<AsteptareConectare>(); }

    // The completion callback's side: stores the result, marks it done and wakes every waiter. A
    // lock failure throws std::system_error.
    void Completeaza(RezultatConectare rezultat);
    // The route's side: the result when it arrived before the deadline (steady clock, from now).
    std::optional<RezultatConectare> Asteapta(std::chrono::steady_clock::duration termen);

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool gata_ = false;
    RezultatConectare rezultat_;
};

}  // namespace QV::Addon::Ui
