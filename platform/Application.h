#pragma once

namespace platform {

// The application object: activation policy, activation and the end of the event loop.
class Application {
public:
    enum class ActivationPolicy { regular, accessory, prohibited };

    virtual ~Application() = default;
    virtual void setActivationPolicy(ActivationPolicy policy) = 0;
    virtual ActivationPolicy activationPolicy() const = 0;
    // Brings the program to the front.
    virtual void activateIgnoringOtherApps() = 0;
    // Whether the program is the frontmost application.
    virtual bool isActive() const = 0;
    // Ends the event loop; the process exits with `status`.
    virtual void terminate(int status = 0) = 0;
    virtual bool isTerminated() const = 0;
};

}  // namespace platform
