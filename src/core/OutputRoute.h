#pragma once

#include <QString>
#include <QStringList>
#include <variant>

namespace olbrix {

// How a destination's selected output devices are played: straight to one device, through a
// private aggregate whose clock device is `main`, or nowhere.
class OutputRoute {
public:
    struct Direct {
        QString uid;
        friend bool operator==(const Direct&, const Direct&) = default;
    };
    struct Aggregate {
        QString main;
        QStringList others;
        friend bool operator==(const Aggregate&, const Aggregate&) = default;
    };
    struct Silent {
        friend bool operator==(const Silent&, const Silent&) = default;
    };
    using Case = std::variant<Direct, Aggregate, Silent>;

    static OutputRoute direct(QString uid) { return OutputRoute(Direct { std::move(uid) }); }
    static OutputRoute aggregate(QString main, QStringList others)
    {
        return OutputRoute(Aggregate { std::move(main), std::move(others) });
    }
    static OutputRoute silent() { return OutputRoute(Silent {}); }

    const Case& value() const { return m_case; }
    const Direct* asDirect() const { return std::get_if<Direct>(&m_case); }
    const Aggregate* asAggregate() const { return std::get_if<Aggregate>(&m_case); }
    bool isSilent() const { return std::holds_alternative<Silent>(m_case); }

    // The one UID of a direct route, main then others for an aggregate, empty when silent.
    QStringList deviceUIDs() const;

    friend bool operator==(const OutputRoute&, const OutputRoute&) = default;

private:
    explicit OutputRoute(Case value)
        : m_case(std::move(value))
    {
    }

    Case m_case;
};

} // namespace olbrix
