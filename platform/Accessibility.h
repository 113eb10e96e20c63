#pragma once

namespace platform {

class Accessibility {
public:
    virtual ~Accessibility() = default;
    virtual bool isProcessTrusted() const = 0;
    // With `prompt` the system shows its trust prompt; the answer is whether trust is granted now.
    virtual bool isProcessTrustedWithOptions(bool prompt) = 0;
};

}  // namespace platform
