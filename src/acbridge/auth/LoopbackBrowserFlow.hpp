#pragma once
// The browser sign-in's one-shot listener: it listens on 127.0.0.1 only, on a port the system
// picks, opens the browser on the sign-in address and waits on its own thread for the redirect
// back. It answers every request with the exact pages of the sign-in, reads at most 8 KiB of each
// request up to its blank line, drops a connection that sends nothing for 10 s and gives up after
// 200 s. A redirect whose state is not the one sent fails the sign-in and hands over no code.

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>

#include "acbridge/auth/DeschizatorBrowser.hpp"
#include "addon/net/Autentificare.hpp"

namespace QV::AcBridge {

class LoopbackBrowserFlow final : public Core::GisApi::IBrowserAuthFlow {
public:
    struct Limite {
        std::chrono::milliseconds asteptare{200'000};
        std::chrono::milliseconds citire{10'000};
        std::size_t octetiCerere = 8192;
    };

    // Opens the browser with xdg-open.
    LoopbackBrowserFlow();
    explicit LoopbackBrowserFlow(std::unique_ptr<IDeschizatorBrowser> deschizator);
    LoopbackBrowserFlow(std::unique_ptr<IDeschizatorBrowser> deschizator, Limite limite);
    // Stops a running wait and joins the listener.
    ~LoopbackBrowserFlow() override;
    LoopbackBrowserFlow(const LoopbackBrowserFlow&) = delete;
    LoopbackBrowserFlow& operator=(const LoopbackBrowserFlow&) = delete;

    std::string unavailableReason() override;
    Core::Status start(Core::GisApi::CerereBrowser cerere) override;
    void stop() override;
    bool busy() override;

private:
    struct Asteptare;
    void asculta(std::shared_ptr<Asteptare> a);

    std::unique_ptr<IDeschizatorBrowser> deschizator_;
    Limite limite_;
    std::mutex mutex_;
    bool ocupat_ = false;
    std::shared_ptr<Asteptare> curenta_;
    std::thread fir_;
};

}  // namespace QV::AcBridge
