#include "office/calc/WorkbookLoad.h"

#include "core/Names.h"
#include "office/Dispatch.h"
#include "office/calc/CalcErrors.h"
#include "office/calc/FileUrl.h"

#include <com/sun/star/document/LockFileCorruptRequest.hpp>
#include <com/sun/star/document/LockFileIgnoreRequest.hpp>
#include <com/sun/star/document/LockedDocumentRequest.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/document/OwnLockOnDocumentRequest.hpp>
#include <com/sun/star/document/UpdateDocMode.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/task/ErrorCodeRequest.hpp>
#include <com/sun/star/task/PasswordRequest.hpp>
#include <com/sun/star/task/XInteractionAbort.hpp>
#include <com/sun/star/task/XInteractionApprove.hpp>
#include <com/sun/star/task/XInteractionDisapprove.hpp>
#include <com/sun/star/task/XInteractionHandler.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <cppuhelper/implbase1.hxx>

#include <filesystem>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace arsenal::office {

using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;

namespace {

// The answers to the office's questions while it loads, and what they told of the file.
class LoadQuestions : public cppu::WeakImplHelper1<css::task::XInteractionHandler> {
public:
    bool passwordAsked = false;
    bool lockedByOther = false;
    bool lockedByOwnLogin = false; // the same login, on another computer or in another profile
    std::string lockedBy;          // the other user and since when, as the lock names them; or since when

    void SAL_CALL handle(const Reference<css::task::XInteractionRequest>& request) override {
        const Any question = request->getRequest();
        css::task::PasswordRequest password;
        css::document::LockedDocumentRequest locked;
        css::task::ErrorCodeRequest error;
        css::document::OwnLockOnDocumentRequest ownLock;
        if (question >>= password) {
            passwordAsked = true;
        } else if (question >>= ownLock) {
            // Kept off as any other editor's lock: the copy there may have edits of its own.
            lockedByOwnLogin = true;
            lockedBy = Tidy(uno::ToUtf8(ownLock.TimeInfo));
        } else if (question >>= locked) {
            // Opened read-only, the workbook could not take the report: it is not loaded at all.
            lockedByOther = true;
            lockedBy = Tidy(uno::ToUtf8(locked.UserInfo));
        } else if (question.isExtractableTo(cppu::UnoType<css::document::LockFileIgnoreRequest>::get()) ||
                   question.isExtractableTo(cppu::UnoType<css::document::LockFileCorruptRequest>::get())) {
            // No lock file can be made or read beside it: the lock only keeps other editors off a
            // file that is saved, and the report saves nothing.
            if (Choose<css::task::XInteractionApprove>(request)) {
                return;
            }
        } else if ((question >>= error) && (static_cast<sal_uInt32>(error.ErrCode) & kWarning) != 0) {
            // A warning (not everything could be read, say) lets the loading go on, as without a handler.
            if (Choose<css::task::XInteractionApprove>(request)) {
                return;
            }
        }
        if (!Choose<css::task::XInteractionAbort>(request)) {
            Choose<css::task::XInteractionDisapprove>(request);
        }
    }

private:
    // The top bit of the error code, tested after a cast to unsigned because ErrCode is signed.
    static constexpr sal_uInt32 kWarning = 0x80000000u;

    // Selects the first continuation of the given kind and tells whether there was one, so that
    // the caller can fall back to another.
    template <class Answer> static bool Choose(const Reference<css::task::XInteractionRequest>& request) {
        for (const auto& continuation : request->getContinuations()) {
            Reference<Answer> answer(continuation, UNO_QUERY);
            if (answer.is()) {
                answer->select();
                return true;
            }
        }
        return false;
    }

    // "Иван Петров ( 18.12.2026 10:00 )" as "Иван Петров (18.12.2026 10:00)".
    static std::string Tidy(std::string text) {
        for (const char* loose : {"( ", " )"}) {
            // The search starts over after each erased blank, so runs of blanks shrink too: "(  a
            // )" becomes "( a )", then "(a )", then "(a)".
            for (size_t at = text.find(loose); at != std::string::npos; at = text.find(loose)) {
                // The blank is the second character of "( " but the first of " )".
                text.erase(loose[0] == '(' ? at + 1 : at, 1);
            }
        }
        return text;
    }
};

Sequence<css::beans::PropertyValue> LoadProperties(const std::string& path,
                                                   const Reference<css::task::XInteractionHandler>& questions) {
    std::vector<css::beans::PropertyValue> properties = {
        uno::Property("Hidden", Any(true)),
        uno::Property("InteractionHandler", Any(questions)),
        uno::Property("MacroExecutionMode", Any(css::document::MacroExecMode::NEVER_EXECUTE)),
        uno::Property("UpdateDocMode", Any(css::document::UpdateDocMode::NO_UPDATE)),
    };
    // Text files go into Calc through its text import, never into the word processor: a .csv
    // split at commas, any other text at tabs; quotes '"', UTF-8, from the first line.
    std::string extension = FoldCase(std::filesystem::u8path(path).extension().u8string());
    // The extension keeps its dot, and the list is in lower case to match the folded form.
    if (extension == ".csv" || extension == ".txt" || extension == ".tsv" || extension == ".tab") {
        properties.push_back(uno::Property("FilterName", Any(rtl::OUString("Text - txt - csv (StarCalc)"))));
        // Separator and quote are given as character codes: 44 is the comma, 9 the tab, 34 the
        // double quote.
        properties.push_back(uno::Property(
            "FilterOptions", Any(rtl::OUString::createFromAscii(extension == ".csv" ? "44,34,76,1" : "9,34,76,1"))));
    }
    return Sequence<css::beans::PropertyValue>(properties.data(), static_cast<sal_Int32>(properties.size()));
}

// The lock another user's LibreOffice keeps beside the file while they edit it.
std::string LockFileName(const std::string& path) {
    // For example, /data/Book.ods gives .~lock.Book.ods#, which RaiseNotLoaded names to the user.
    return ".~lock." + std::filesystem::u8path(path).filename().u8string() + "#";
}

[[noreturn]] void RaiseNotLoaded(const std::string& path, const LoadQuestions& questions) {
    if (questions.passwordAsked) {
        throw EOleException("Книга «" + path +
                                "» защищена паролем, а отчёт открывает только книги без пароля. Снимите с книги "
                                "пароль в LibreOffice Calc или выберите другую книгу",
                            DISP_E_EXCEPTION);
    }
    if (questions.lockedByOwnLogin) {
        const std::string since = questions.lockedBy.empty() ? std::string() : " (с " + questions.lockedBy + ")";
        throw EOleException("Книга «" + path +
                                "» занята: её правите вы сами — под этим же именем пользователя, но на другом "
                                "компьютере или в другом профиле LibreOffice" +
                                since +
                                ". Занятую книгу LibreOffice Calc открывает только для чтения, и отчёт в неё не "
                                "записывается. Закройте книгу там и повторите отчёт; если она нигде не открыта, "
                                "удалите файл блокировки «" +
                                LockFileName(path) + "» рядом с ней",
                            DISP_E_EXCEPTION);
    }
    if (questions.lockedByOther) {
        const std::string who = questions.lockedBy.empty() ? std::string() : " — " + questions.lockedBy;
        throw EOleException("Книга «" + path + "» занята: её правит другой пользователь" + who +
                                ". Занятую книгу LibreOffice Calc открывает только для чтения, и отчёт в неё не "
                                "записывается. Повторите отчёт, когда книгу закроют; если её никто не правит, "
                                "удалите файл блокировки «" +
                                LockFileName(path) + "» рядом с ней",
                            DISP_E_EXCEPTION);
    }
    throw EOleException("Файл «" + path + "» не открывается как книга LibreOffice Calc", DISP_E_EXCEPTION);
}

} // namespace

// A document without XStorable gives false, the same as a writable one.
bool IsReadOnly(const Reference<css::frame::XModel>& document) {
    Reference<css::frame::XStorable> storable(document, UNO_QUERY);
    return storable.is() && storable->isReadonly();
}

void CloseQuietly(const Reference<css::frame::XModel>& document) {
    try {
        Reference<css::util::XCloseable> closeable(document, UNO_QUERY);
        if (closeable.is()) {
            // With true, whoever vetoes the close takes over the document and has to close it
            // later.
            closeable->close(true);
        } else if (Reference<css::lang::XComponent> component{document, UNO_QUERY}; component.is()) {
            component->dispose();
        }
    } catch (const css::uno::Exception&) {
        // The document is let go either way.
    }
}

// Throws on every path. The causes are tried in order: the disk, the rights on the file, then the
// state of the document in the office.
void RaiseReadOnly(const std::string& path, bool shown) {
    const std::string tail = ": LibreOffice Calc открывает её только для чтения, и отчёт в неё не записывается. ";
    const std::filesystem::path file = std::filesystem::u8path(path);
    struct statvfs disk {};
    // The disk is asked first because access also fails for writing on a read-only disk, and the
    // user would then be told to get rights that cannot help. If statvfs itself fails, this cause
    // is passed over.
    if (::statvfs(file.parent_path().c_str(), &disk) == 0 && (disk.f_flag & ST_RDONLY) != 0) {
        throw EOleException("Книга «" + path + "» лежит на диске, доступном только для чтения" + tail +
                                "Скопируйте книгу туда, где её можно изменять, и выберите копию",
                            DISP_E_EXCEPTION);
    }
    if (::access(file.c_str(), W_OK) != 0) {
        throw EOleException("Нет права на запись в книгу «" + path + "»" + tail +
                                "Получите право на запись в этот файл или выберите копию книги",
                            DISP_E_EXCEPTION);
    }
    // LoadWorkbook passes false: its copy was hidden and is closed by then, so there is no window
    // in which the user could turn editing on.
    if (shown) {
        throw EOleException("Книга «" + path +
                                "» открыта в LibreOffice Calc только для чтения, и отчёт в неё не записывается. "
                                "Включите правку книги в LibreOffice Calc или закройте её там и повторите отчёт",
                            DISP_E_EXCEPTION);
    }
    throw EOleException("LibreOffice Calc открывает книгу «" + path +
                            "» только для чтения, и отчёт в неё не записывается. Выберите копию книги, которую "
                            "можно изменять",
                        DISP_E_EXCEPTION);
}

Reference<css::frame::XModel> LoadWorkbook(const Reference<css::frame::XComponentLoader>& desktop,
                                           const std::string& path) {
    LoadQuestions* questions = new LoadQuestions;
    // The reference owns the handler, which is counted and must not be deleted by hand. It lives
    // until this function ends, so the raw pointer can still be used to read the flags after the
    // load.
    Reference<css::task::XInteractionHandler> handler(questions);
    Reference<css::lang::XComponent> loaded;
    try {
        loaded = desktop->loadComponentFromURL(uno::ToOUString(FileUrlFromPath(path)), "_blank", 0,
                                               LoadProperties(path, handler));
    } catch (const css::lang::DisposedException&) {
        // Caught ahead of the general handler because DisposedException derives from
        // css::uno::Exception; an office that has gone away is thus told apart from a file that
        // will not load.
        RaiseGone();
    } catch (const css::uno::Exception&) {
        // The office says why in English only; what its questions told is said here.
    }
    Reference<css::frame::XModel> document(loaded, UNO_QUERY);
    // A swallowed exception and an empty result both arrive here with nothing loaded.
    if (!document.is()) {
        RaiseNotLoaded(path, *questions);
    }
    // A text document, say, is a model too. It was loaded hidden, so left open it would stay in
    // the office with no window to close it from.
    if (!Reference<css::sheet::XSpreadsheetDocument>(document, UNO_QUERY).is()) {
        CloseQuietly(document);
        RaiseNotLoaded(path, *questions);
    }
    if (IsReadOnly(document)) {
        // Kept loaded, the read-only copy would stand in for the file at every later report.
        CloseQuietly(document);
        RaiseReadOnly(path, false);
    }
    // From here on the document is the caller's to show or close; it is still hidden.
    return document;
}

} // namespace arsenal::office
