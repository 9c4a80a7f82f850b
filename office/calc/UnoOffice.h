#pragma once
// The UNO side shared by the Calc server and the probe: the local component context, a connection
// to an office listening on a pipe, finding an open document by its file, and text conversions.
// Only office/calc/ sources include this header.

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/uno/Exception.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <rtl/ustring.hxx>

#include <string>

namespace arsenal::office::uno {

namespace css = com::sun::star;
using rtl::OUString;

// The process's own UNO context, bootstrapped once from the URE's bootstrap file.
css::uno::Reference<css::uno::XComponentContext> LocalContext();

// The component context of the office that listens on the pipe, or an empty reference when none does.
css::uno::Reference<css::uno::XComponentContext> ConnectToOffice(const std::string& pipeName);

// The office's desktop, which loads documents.
css::uno::Reference<css::frame::XComponentLoader>
Desktop(const css::uno::Reference<css::uno::XComponentContext>& office);

// The document of the office loaded from the file (compared by absolute path), or an empty reference.
css::uno::Reference<css::frame::XModel> FindDocument(const css::uno::Reference<css::frame::XComponentLoader>& desktop,
                                                     const std::string& path);
// Whether the document was loaded from the file.
bool LoadedFrom(const css::uno::Reference<css::frame::XModel>& document, const std::string& path);

css::beans::PropertyValue Property(const char* name, const css::uno::Any& value);

OUString ToOUString(const std::string& utf8);
std::string ToUtf8(const OUString& text);
std::string Message(const css::uno::Exception& e);

} // namespace arsenal::office::uno
