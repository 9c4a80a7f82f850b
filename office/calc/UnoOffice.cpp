/*
 * Bootstraps this process's own UNO context, uses it to reach an office over a named pipe, and
 * finds documents open there. ConnectToOffice resolves the pipe through LocalContext and gives the
 * office's remote context; Desktop turns that into the loader whose components FindDocument walks.
 * The local context is the one piece of shared state, built on first use under a lock and then
 * kept.
 */
#include "office/calc/UnoOffice.h"

#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/bridge/XUnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XDesktop.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <osl/file.hxx>
#include <rtl/bootstrap.hxx>

#include "office/Dispatch.h"

#include <csignal>
#include <filesystem>
#include <mutex>

namespace arsenal::office::uno {

using css::uno::Reference;
using css::uno::UNO_QUERY_THROW;

namespace {

// What went wrong is told in English only; the file UNO starts from is named here.
[[noreturn]] void RaiseNoBootstrap() {
    throw EOleException("Не удалось подготовить связь с LibreOffice по файлу «" + std::string(ARSENAL_URE_BOOTSTRAP) +
                            "»: установка LibreOffice неполна или повреждена (нужен пакет libreoffice-calc)",
                        E_FAIL);
}

} // namespace

// A bootstrap that fails leaves the context empty and raises, so the next call tries again; after
// a success, later calls only take the lock and copy the reference.
Reference<css::uno::XComponentContext> LocalContext() {
    static std::mutex mutex;
    static Reference<css::uno::XComponentContext> context;
    std::lock_guard<std::mutex> lock(mutex);
    if (!context.is()) {
        // A write to an office that has gone away must fail as an error, not end the program
        // on SIGPIPE.
        std::signal(SIGPIPE, SIG_IGN);
        try {
            // The URE's fundamental ini defines what the default unorc beside the libraries refers to.
            rtl::Bootstrap::setIniFilename(OUString(ARSENAL_URE_BOOTSTRAP));
            context = cppu::defaultBootstrap_InitialComponentContext();
        } catch (const cppu::BootstrapException&) {
            // This exception is a plain C++ class outside the UNO exception tree, so the handler
            // below would not catch it.
            RaiseNoBootstrap();
        } catch (const css::uno::Exception&) {
            RaiseNoBootstrap();
        }
    }
    return context;
}

// Only a pipe nobody listens on gives an empty reference. Other UNO exceptions, such as a failed
// query, go on to the caller, and a failed bootstrap raises EOleException from LocalContext,
// before the try.
Reference<css::uno::XComponentContext> ConnectToOffice(const std::string& pipeName) {
    Reference<css::bridge::XUnoUrlResolver> resolver = css::bridge::UnoUrlResolver::create(LocalContext());
    try {
        Reference<css::uno::XInterface> remote =
            resolver->resolve(ToOUString("uno:pipe,name=" + pipeName + ";urp;StarOffice.ComponentContext"));
        return Reference<css::uno::XComponentContext>(remote, UNO_QUERY_THROW);
    } catch (const css::connection::NoConnectException&) {
        return {};
    }
}

Reference<css::frame::XComponentLoader> Desktop(const Reference<css::uno::XComponentContext>& office) {
    return Reference<css::frame::XComponentLoader>(css::frame::Desktop::create(office), UNO_QUERY_THROW);
}

bool LoadedFrom(const Reference<css::frame::XModel>& document, const std::string& path) {
    OUString system;
    // Both sides are compared as UTF-8 system paths. A URL that is no file URL fails the
    // conversion and does not match; normalising works on the text alone, so /a/./b.ods equals
    // /a/b.ods, but links are not followed.
    return document.is() &&
           osl::FileBase::getSystemPathFromFileURL(document->getURL(), system) == osl::FileBase::E_None &&
           ToUtf8(system) == std::filesystem::absolute(std::filesystem::u8path(path)).lexically_normal().u8string();
}

Reference<css::frame::XModel> FindDocument(const Reference<css::frame::XComponentLoader>& desktop,
                                           const std::string& path) {
    Reference<css::container::XEnumeration> all =
        Reference<css::frame::XDesktop>(desktop, UNO_QUERY_THROW)->getComponents()->createEnumeration();
    while (all->hasMoreElements()) {
        // A component that is no model gives an empty reference here, which LoadedFrom rejects, so
        // the walk goes on.
        Reference<css::frame::XModel> model(all->nextElement(), css::uno::UNO_QUERY);
        if (LoadedFrom(model, path)) {
            return model;
        }
    }
    return {};
}

css::beans::PropertyValue Property(const char* name, const css::uno::Any& value) {
    css::beans::PropertyValue property;
    property.Name = OUString::createFromAscii(name);
    property.Value = value;
    return property;
}

OUString ToOUString(const std::string& utf8) {
    // The length is passed along, so a zero byte inside the text does not cut it short.
    return OStringToOUString(rtl::OString(utf8.data(), static_cast<sal_Int32>(utf8.size())), RTL_TEXTENCODING_UTF8);
}

std::string ToUtf8(const OUString& text) {
    rtl::OString bytes = OUStringToOString(text, RTL_TEXTENCODING_UTF8);
    return std::string(bytes.getStr(), static_cast<size_t>(bytes.getLength()));
}

std::string Message(const css::uno::Exception& e) {
    std::string message = ToUtf8(e.Message);
    return message.empty() ? std::string("ошибка UNO без сообщения") : message;
}

} // namespace arsenal::office::uno
