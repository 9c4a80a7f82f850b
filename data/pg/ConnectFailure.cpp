/*
 * Sorts a failed connection into a ConnectFailure, whose weight lets the failures of several
 * servers be compared, and words its message. WhyNotConnected goes from evidence already at hand
 * to evidence that costs time: the timeout, the unusable link, the SQLSTATE, the standby test, the
 * root certificate file, and last a new probe of the server. A SQLSTATE goes to Refusal, which
 * passes a pooler's code on to be told apart by its text. Nothing is kept between calls, and the
 * functions for a pooler's ended connection or refused options stand apart from this path.
 */
#include "data/pg/ConnectFailure.h"

#include "data/Messages.h"
#include "data/Waiting.h"

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

namespace arsenal::data::pg {

namespace {

using Kind = EDatabaseError::Kind;
using messages::Quoted;

// A probe of the server within what is left of the time to connect; it stops before the login.
Dialled Probe(const Target& target, ConnectParams params) {
    // Both callers look at nothing but reachedLogin in the result.
    return Dial(params, DeadlineWithin(kConnectTimeout, Budget::Connect), target.name, true);
}

// `why` is a clause that follows a colon and must come without its final full stop, which is added
// here. The code is fixed at 08P01, whichever cause is told.
EDatabaseError PoolerError(const PgLink& link, const std::string& why) {
    return EDatabaseError("Пул подключений (PgBouncer или подобный) по адресу " + Quoted(link.ServerName()) +
                              " не пустил программу к базе данных: " + why + ".",
                          Kind::Connection, 0, 0, "08P01");
}

// A pooler's refusal, by its own (English, fixed) words.
EDatabaseError PoolerRefusal(const PgLink& link, const std::string& text) {
    // A case-sensitive search anywhere in the text, since the known words may stand within a
    // longer message. The first branch that matches wins.
    const auto says = [&](const char* words) { return text.find(words) != std::string::npos; };
    std::string why;
    if (says("no such database")) {
        why = "в нём не описана база данных " + Quoted(link.DatabaseName()) + " (раздел [databases] его настроек)";
    } else if (says("no more connections allowed") || says("max_client_conn")) {
        why = "к нему подключено столько клиентов, сколько он допускает (max_client_conn). Попробуйте ещё раз позже";
    } else if (says("server login has been failing") || says("cannot connect to server")) {
        // Stands before the test for "authentication failed" on purpose: a text that holds both
        // phrases is about the pooler's own login to the server, not about this user's.
        why = "он не может подключиться к самому серверу базы данных: сервер выключен, недоступен или не пускает пул";
    } else if (says("startup parameter")) {
        why = "он не принимает параметры подключения, которые передаёт программа";
    } else if (says("authentication failed") || says("password authentication")) {
        why = "он не пустил пользователя: его нет в списке пользователей пула или пароль не подошёл";
    } else if (says("shutting down") || says("pause")) {
        why = "он сейчас останавливается или приостановлен. Попробуйте ещё раз позже";
    } else {
        // The pooler's English text is not shown, so words unknown here end in this general
        // reason.
        why = "он отказал в подключении";
    }
    return PoolerError(link, why);
}

} // namespace

// The counterpart of PoolerRefusal for a connection that was already in use. It builds its
// sentence itself because it tells of a broken connection, not of a refused one, but keeps the
// same kind and SQLSTATE.
EDatabaseError PoolerEnded(const PgLink& link, const std::string& text) {
    const auto says = [&](const char* words) { return text.find(words) != std::string::npos; };
    std::string why;
    if (says("statement pooling mode")) {
        why = "он работает в режиме statement, в котором нельзя выполнять транзакции, а программе они нужны. "
              "Администратору нужно перевести пул в режим transaction (или в режим, в котором у каждого клиента своё "
              "соединение с сервером)";
    } else if (says("query_wait_timeout")) {
        // "query_wait_timeout" does not contain "query_timeout", so this case and the one further
        // down cannot be mistaken for each other.
        why = "все его подключения к серверу заняты другими клиентами, и запрос программы не дождался своей "
              "очереди (query_wait_timeout). Повторите действие позже";
    } else if (says("idle transaction timeout") || says("idle_transaction_timeout")) {
        // Two spellings are looked for, one with spaces and one with underscores.
        why = "транзакция программы простаивала дольше, чем он допускает (idle_transaction_timeout). Повторите "
              "действие";
    } else if (says("query_timeout")) {
        why = "запрос выполнялся дольше, чем он допускает (query_timeout). Повторите действие";
    } else if (says("server conn crashed") || says("server closed")) {
        why = "его связь с сервером базы данных прервалась: сервер остановлен, перезапущен или недоступен. "
              "Повторите действие";
    } else {
        why = "он прервал связь с программой. Повторите действие — программа подключится заново";
    }
    return EDatabaseError("Пул подключений (PgBouncer или подобный) по адресу " + Quoted(link.ServerName()) +
                              " прервал связь: " + why + ".",
                          Kind::Connection, 0, 0, "08P01");
}

// `source` goes into the sentence as it is, without quotes, so it must already have the
// grammatical form the phrase needs.
EDatabaseError PoolerRefusesOptions(const PgLink& link, const std::string& source) {
    return PoolerError(link, "он не принимает параметр подключения options, а библиотека PostgreSQL берёт его из " +
                                 source + ". Уберите параметр options оттуда");
}

// The SQLSTATE chooses the message and stays in the error, so a caller can still tell the causes
// apart. `text` is read for 08P01 alone: the server's own messages may be in another language,
// while its codes do not change.
EDatabaseError Refusal(const PgLink& link, const std::string& user, const std::string& code, const std::string& text) {
    const std::string server = Quoted(link.ServerName());
    const std::string database = Quoted(link.DatabaseName());
    // 08P01 is the protocol violation code, taken here as the sign of a pooler. The cause can then
    // be told only by its words.
    if (code == "08P01") {
        return PoolerRefusal(link, text);
    }
    // The code for an unknown database name. The path of the link is quoted because that is where
    // the user can correct it.
    if (code == "3D000") {
        return EDatabaseError("На сервере " + server + " нет базы данных " + database + ": проверьте её имя в ссылке " +
                                  Quoted(link.path) + ".",
                              Kind::Connection, 0, 0, code);
    }
    // Insufficient privilege: during a login this is the missing CONNECT right on the database.
    if (code == "42501") {
        return EDatabaseError("Сервер " + server + " не пустил пользователя " + Quoted(user) +
                                  ": у него нет права подключаться к базе данных " + database + ".",
                              Kind::Connection, 0, 0, code);
    }
    // 53300 is too many connections, 53000 the wider class of insufficient resources; both get the
    // same advice.
    if (code == "53300" || code == "53000") {
        return EDatabaseError("Сервер " + server +
                                  " не принимает новых подключений: их уже столько, сколько он допускает. "
                                  "Попробуйте ещё раз позже.",
                              Kind::Connection, 0, 0, code);
    }
    // The server runs but cannot take connections now, a state that usually passes, hence the
    // advice to try again.
    if (code == "57P03") {
        return EDatabaseError("Сервер " + server +
                                  " сейчас не принимает подключений: он запускается, останавливается или "
                                  "восстанавливается после сбоя. Попробуйте ещё раз немного позже.",
                              Kind::Connection, 0, 0, code);
    }
    // 28P01 is a wrong password and 28000 a refused authorization, such as a pg_hba.conf rule. One
    // wording covers the missing login right and the server's settings.
    if (code == "28P01" || code == "28000") {
        return EDatabaseError("Сервер " + server + " не пустил пользователя " + Quoted(user) + " к базе данных " +
                                  database +
                                  ": у пользователя нет права входа или подключение запрещено настройками сервера.",
                              Kind::Connection, 0, 0, code);
    }
    // An unlisted code is put into the text as well, since nothing else in the message would tell
    // the cause.
    return EDatabaseError("Сервер " + server + " не пустил пользователя " + Quoted(user) + " к базе данных " +
                              database + " (код ошибки " + code + ").",
                          Kind::Connection, 0, 0, code);
}

// Names the target's own name, not the link's whole server name, because a link may list several
// servers and the lookup failed for one.
ConnectFailure NotLookedUp(const PgLink& link, const Target& target, bool timedOut) {
    const std::string start = "Сервер " + Quoted(target.name) + " не найден: ";
    if (timedOut) {
        // A silent name service says nothing about the server, so this has the lowest weight; a
        // name known to be missing ranks one step higher.
        return {ConnectFailure::NoAnswer,
                EDatabaseError(start + "служба имён (DNS) не ответила, какой адрес у имени " + Quoted(target.host) +
                                   ". Проверьте сеть или повторите действие позже.",
                               Kind::Connection)};
    }
    return {ConnectFailure::NameUnknown,
            EDatabaseError(start + "имени " + Quoted(target.host) +
                               " нет в службе имён (DNS). Проверьте имя сервера в ссылке " + Quoted(link.path) + ".",
                           Kind::Connection)};
}

ConnectFailure WhyNotConnected(const ResolvedLink& resolved, const Target& target, const Dialled& failed,
                               ConnectParams& params, const std::string& user) {
    const PgLink& link = resolved.Link();
    const std::string server = Quoted(link.ServerName());
    using W = ConnectFailure::Weight;
    // Errors built here carry no SQLSTATE. The refusal branch makes its ConnectFailure directly,
    // so that the code is kept.
    const auto failure = [](W weight, const std::string& message, Kind kind = Kind::Connection) {
        return ConnectFailure{weight, EDatabaseError(message, kind)};
    };
    // Prepared in advance because it serves both the timeout below and the last return, where no
    // other cause was found.
    const ConnectFailure noAnswer =
        failure(W::NoAnswer, "Сервер " + server + " не отвечает: он выключен, недоступен по сети или в ссылке " +
                                 Quoted(link.path) + " неверный адрес.");
    // Returns before any probe: the server has already used up its time, and a probe would wait
    // for it again.
    if (failed.timedOut) {
        return noAnswer;
    }
    // The fault lies in the link itself, so the kind is Damaged instead of Connection and the
    // weight is the highest: trying other servers of the same link would not help.
    if (failed.noAttempt) {
        if (const std::string service = link.Param("service"); !service.empty()) {
            // Most often the service is not in the service file; libpq tells no more.
            return failure(W::LinkUnusable,
                           "Ссылка на сервер " + Quoted(link.path) + " называет службу " + Quoted(service) +
                               ", а с её параметрами подключиться нельзя: проверьте, что она описана в файле "
                               "служб PostgreSQL (pg_service.conf, его место задаёт PGSERVICEFILE).",
                           Kind::Damaged);
        }
        return failure(W::LinkUnusable,
                       "Ссылка на сервер " + Quoted(link.path) + " повреждена: с её параметрами подключиться нельзя.",
                       Kind::Damaged);
    }
    // A SQLSTATE means that something answered and gave its reason, so no guess or probe is
    // needed.
    if (!failed.sqlState.empty()) {
        return ConnectFailure{W::Refused, Refusal(link, user, failed.sqlState, failed.text)};
    }
    const std::string attrs = resolved.Param("target_session_attrs");
    // The condition names the two values that ask for the main server. Under another value, such
    // as "standby", the message about a missing main server would be untrue.
    if (failed.reachedLogin && (attrs == "read-write" || attrs == "primary")) {
        // The server took the login and libpq found the connection not the kind asked for: only
        // standbys, a failover that has not happened yet.
        return failure(W::OnlyStandbys, "Серверы " + server +
                                            " отвечают, но ни один из них сейчас не главный: изменять данные негде. "
                                            "Когда резервный сервер станет главным, повторите действие.");
    }
    const std::string mode = resolved.Param("sslmode");
    if (mode == "verify-full" || mode == "verify-ca") {
        // The server is checked against a root certificate of this machine's; without it, nothing
        // is wrong with the server.
        std::string root = resolved.Param("sslrootcert");
        const char* home = std::getenv("HOME");
        // With no sslrootcert given, libpq looks for this file in the home directory.
        if (root.empty()) {
            root = std::string(home ? home : "") + "/.postgresql/root.crt";
        }
        // "system" is libpq's word for the certificate store of the system, not a path; tested as
        // a file it would be reported as missing.
        if (root != "system" && ::access(root.c_str(), R_OK) != 0) {
            // Saved at once, because the calls that build the message may change errno.
            const int error = errno;
            return failure(W::Certificate, "Сервер " + server + " проверяется по корневому сертификату из файла " +
                                               Quoted(root) + ", а этот файл не открывается: " +
                                               messages::SystemReason(error) + " (ссылка " + Quoted(link.path) + ").");
        }
    }
    if (mode == "verify-full" || mode == "verify-ca" || mode == "require") {
        // Encrypted, but without checking the certificate: answering now means the check failed.
        ConnectParams probe = params;
        // Changes a copy, so the caller's params keep their sslmode and certificate.
        probe.Set("sslmode", "require");
        // Needed even with "require": when libpq finds a root certificate file, it checks the
        // server under that mode too. A path where no file is expected keeps the check out of the
        // probe.
        probe.Set("sslrootcert", "/nonexistent/arsenal-no-root");
        if (Probe(target, probe).reachedLogin) {
            return failure(W::Certificate, "Сервер " + server +
                                               " не прошёл проверку защищённого соединения: его сертификат не "
                                               "подписан доверенным центром сертификации или выдан на другое имя "
                                               "(ссылка " +
                                               Quoted(link.path) + ").");
        }
        // Asked after the probe. Had the probe reached the login, TLS would work and the
        // certificate would be the cause, whatever the first attempt saw.
        if (failed.tlsRefused) {
            return failure(W::Certificate, "Сервер " + server +
                                               " не поддерживает защищённое соединение (TLS), которого требует "
                                               "ссылка " +
                                               Quoted(link.path) + ", или прервал его установку.");
        }
    } else if (failed.reachedLogin || Probe(target, params).reachedLogin) {
        // If the attempt itself reached the login, the condition is already true and no probe is
        // sent. Otherwise a probe that gets that far shows that the server does answer, so "no
        // answer" would be wrong.
        return failure(W::Interrupted,
                       "Сервер " + server + " прервал подключение, не объяснив причины. Повторите действие.");
    }
    // Neither the attempt nor a probe gave a better cause. With the lowest weight, this yields to
    // whatever another server of the link has to tell.
    return noAnswer;
}

} // namespace arsenal::data::pg
