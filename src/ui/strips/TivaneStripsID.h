#pragma once

#include <QHash>
#include <QString>

namespace olbrix {

// The focused strip of the strips console: a mix source by channel id, or a destination by id.
struct TivaneStripsID {
    enum class Kind { source, destination };
    Kind kind = Kind::destination;
    QString id;

    static TivaneStripsID source(const QString& id) { return { Kind::source, id }; }
    static TivaneStripsID destination(const QString& id) { return { Kind::destination, id }; }
    bool isSource() const { return kind == Kind::source; }
    bool isDestination() const { return kind == Kind::destination; }

    friend bool operator==(const TivaneStripsID&, const TivaneStripsID&) = default;
};

inline size_t qHash(const TivaneStripsID& value, size_t seed = 0) noexcept
{
    return qHashMulti(seed, value.isDestination(), value.id);
}

// The destination whose plug-in picker is open.
struct TivaneStripsPluginTarget {
    QString id;
    friend bool operator==(const TivaneStripsPluginTarget&, const TivaneStripsPluginTarget&) = default;
};

} // namespace olbrix
