#pragma once

#include "ui/widgets/PluginPickerSheet.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace olbrix {

class PickerCatalog;
class ViewModel;

// Presents the plug-in picker for one destination at a time over a view: a pick adds the effect
// to that destination through the mix controller and closes the sheet; cancelling closes it and
// adds nothing. Every opening gets a fresh catalogue in a new sheet, deleted when it closes: a
// sheet kept hidden between openings stayed the active window and kept the keyboard from the
// window it opened over. When the sheet closes, the keyboard focus goes back to the control of
// the view that had it when the sheet opened (the view's focus home when that control is gone).
// Main thread.
class PluginSheetHost final : public QObject {
    Q_OBJECT

public:
    // `model` must outlive the host; the sheet opens over `parent`.
    PluginSheetHost(ViewModel& model, QWidget* parent);
    ~PluginSheetHost() override;

    // Opens the picker for `destinationID`; nothing while one is open.
    void open(const QString& destinationID);
    void close();

    PluginPickerSheet* sheet() const { return m_sheet; }
    // The destination the open sheet adds to; empty while none is open.
    const QString& target() const { return m_target; }

signals:
    // The sheet opened or closed (by a pick, a cancel or `close`).
    void changed();

private:
    void dismiss(bool restoreFocus);

    ViewModel& m_model;
    QWidget* m_parent;
    // The open sheet; none while closed.
    QPointer<PluginPickerSheet> m_sheet;
    // The sheet as made at the opening, until it closes.
    QPointer<PluginPickerSheet> m_kept;
    QString m_target;
    // What had the focus in the view when the sheet opened.
    QPointer<QWidget> m_opener;
};

} // namespace olbrix
