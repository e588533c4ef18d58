#pragma once

#include <QString>
#include <QUuid>
#include <optional>
#include <variant>

namespace olbrix {

// What a canvas node stands for, with the model id it was made from.
struct TivaneCanvasKind {
    struct Source {
        QString channelID;
        friend bool operator==(const Source&, const Source&) = default;
    };
    struct Bus {
        QString destID;
        friend bool operator==(const Bus&, const Bus&) = default;
    };
    // A destination whose insert chain is empty.
    struct Rack {
        QString destID;
        friend bool operator==(const Rack&, const Rack&) = default;
    };
    struct Plugin {
        QString destID;
        QUuid slotID;
        friend bool operator==(const Plugin&, const Plugin&) = default;
    };
    struct Output {
        QString uid;
        friend bool operator==(const Output&, const Output&) = default;
    };
    struct Clock {
        friend bool operator==(const Clock&, const Clock&) = default;
    };
    struct Meter {
        friend bool operator==(const Meter&, const Meter&) = default;
    };
    struct Recorder {
        friend bool operator==(const Recorder&, const Recorder&) = default;
    };

    std::variant<Source, Bus, Rack, Plugin, Output, Clock, Meter, Recorder> value;

    // The destination a bus, rack or plug-in node belongs to (a "mix node"); none for the rest.
    std::optional<QString> destinationID() const;

    friend bool operator==(const TivaneCanvasKind&, const TivaneCanvasKind&) = default;
};

} // namespace olbrix
