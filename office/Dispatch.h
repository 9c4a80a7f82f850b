#pragma once
// Dispatch interfaces: an automation object reached by dispatch id, or by a member name looked up
// at the call. References are shared pointers: the last holder to let go releases the object.

#include "office/Variant.h"

#include <stdexcept>
#include <string>
#include <vector>

// An automation failure: the server's message and its HRESULT.
class EOleException : public std::runtime_error {
public:
    EOleException(const std::string& message, arsenal::office::HResult code)
        : std::runtime_error(message), code_(code) {}
    arsenal::office::HResult ErrorCode() const { return code_; }

private:
    arsenal::office::HResult code_;
};

namespace arsenal::office {

using DispId = int32_t;
using Lcid = int32_t;

enum class InvokeKind { Method, PropertyGet, PropertyPut };

class DispatchInterface {
public:
    virtual ~DispatchInterface() = default;

    // The dispatch id of a member, names compared without regard to case; raises EOleException
    // (DISP_E_UNKNOWNNAME) for a name the object does not have.
    virtual DispId GetIDOfName(const std::string& name) = 0;

    // Arguments in their natural order, the first argument first.
    virtual Variant Invoke(DispId member, InvokeKind kind, const std::vector<Variant>& args, Lcid lcid) = 0;

    // Subscribes to the object's outgoing interface of that id; gives the cookie for Unadvise.
    virtual int32_t Advise(const std::string& eventInterfaceId) = 0;
    virtual void Unadvise(int32_t cookie) = 0;

    // True once a call has found the server behind this object gone (RPC_E_DISCONNECTED): every
    // later call would fail alike. Asking makes no call into the server.
    virtual bool Disconnected() const { return false; }

    // Makes every call accepted so far take effect: a server may hold calls back to send them
    // together (cell writes as one range write). Raises the failure of one of them. It is no member
    // of the object, so a client's calls, as the server records them, stay the same.
    virtual void CompletePendingCalls() {}
};

const char* InvokeKindName(InvokeKind kind);

// Raises the error a server gives for an argument list of the wrong length.
void RequireArgCount(const std::vector<Variant>& args, size_t count, const std::string& member);

} // namespace arsenal::office
