#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <variant>

namespace kv {

// A failure as the program passes it around: no exceptions cross event boundaries.
struct Error
{
    enum class Kind {
        Timeout,   // no answer within the time-out
        Network,   // connection refused, reset, DNS, TLS, aborted request
        Http,      // an HTTP status without a recognised error body
        Backend,   // a structured error from a backend service (PostgREST/GoTrue/...)
        Parse,     // an answer that could not be read
        Cancelled, // the owner went away or the call was cancelled
        Other,
    };

    Kind kind = Kind::Other;
    QString code;     // backend error code (e.g. PostgREST "23505", GoTrue "invalid_credentials")
    QString message;
    QString details;
    QString hint;
    int httpStatus = 0;

    static Error timeout(QString message = QStringLiteral("Hết thời gian chờ phản hồi"))
    {
        return Error{Kind::Timeout, {}, std::move(message), {}, {}, 0};
    }
    static Error network(QString message) { return Error{Kind::Network, {}, std::move(message), {}, {}, 0}; }
    static Error other(QString message) { return Error{Kind::Other, {}, std::move(message), {}, {}, 0}; }
    static Error cancelled() { return Error{Kind::Cancelled, {}, QStringLiteral("cancelled"), {}, {}, 0}; }

    // One line for logs and toasts: the message, with the code when there is one.
    QString toString() const
    {
        if (code.isEmpty())
            return message;
        return message.isEmpty() ? code : message + QStringLiteral(" (") + code + QLatin1Char(')');
    }
};

// A value or an Error.
template<typename T>
class Result
{
public:
    Result(T value) : m_v(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : m_v(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_v.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T &value() const & { return std::get<0>(m_v); }
    T &value() & { return std::get<0>(m_v); }
    T &&value() && { return std::get<0>(std::move(m_v)); }
    T valueOr(T fallback) const { return ok() ? value() : std::move(fallback); }

    const Error &error() const { return std::get<1>(m_v); }

private:
    std::variant<T, Error> m_v;
};

// Success without a value, or an Error.
template<>
class Result<void>
{
public:
    Result() = default;
    Result(Error error) : m_error(std::move(error)) {}

    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }
    const Error &error() const { return *m_error; }

private:
    std::optional<Error> m_error;
};

} // namespace kv
