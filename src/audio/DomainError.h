#pragma once

#include "core/Error.h"

#include <QString>
#include <cstdint>

namespace olbrix {

// An engine's own failure: its domain, a status code and the readable text. Without a text of its
// own, it reads the way an uncaught status reads.
class DomainError : public Error {
public:
    DomainError(QString domain, std::int32_t code, const QString& description)
        : Error(description)
        , m_domain(std::move(domain))
        , m_code(code)
    {
    }
    DomainError(const QString& domain, std::int32_t code)
        : DomainError(domain, code,
            QStringLiteral("The operation could not be completed. (%1 error %2.)").arg(domain).arg(code))
    {
    }

    const QString& domain() const { return m_domain; }
    std::int32_t code() const { return m_code; }

private:
    QString m_domain;
    std::int32_t m_code;
};

} // namespace olbrix
