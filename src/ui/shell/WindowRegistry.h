#pragma once

#include "ui/shell/WindowDescription.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

namespace olbrix {

// Thrown for a window id the registry cannot open.
class WindowRegistryError {
public:
    explicit WindowRegistryError(QString description)
        : m_description(std::move(description))
    {
    }
    const QString& description() const { return m_description; }

private:
    QString m_description;
};

// The windows by id: at most one window per id, opened or brought forward. Each window is built
// fresh by its id's factory when it is created, and is destroyed when closed, unless its
// description keeps it: then closing hides it and the next opening shows it again. A tool window
// opens beside the main window, cascaded, on its screen. Main thread only.
class WindowRegistry {
public:
    // Builds a window's content as a parentless widget; the registry owns what it returns.
    using Factory = std::function<QWidget*()>;

    ~WindowRegistry();

    // Throws WindowRegistryError for an id that is not one of the application's windows.
    void setFactory(const QString& id, const Factory& factory);

    // Brings the id's window forward, creating it first when none is open. Throws
    // WindowRegistryError for an unknown id, an id without a factory, or a factory that fails.
    QWidget* open(const QString& id);

    // The id's window (open, or kept hidden), or nullptr.
    QWidget* window(const QString& id) const;

private:
    // The window a launch opens (the main window), when open; tool windows open beside it.
    QWidget* firstWindow() const;
    int openToolWindows() const;

    QHash<QString, Factory> m_factories;
    QHash<QString, QPointer<QWidget>> m_windows;
};

} // namespace olbrix
