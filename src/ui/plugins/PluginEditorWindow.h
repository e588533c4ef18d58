#pragma once

#include <QSize>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

class QVBoxLayout;

namespace au {
class AudioUnit;
class ViewFactory;
} // namespace au

namespace olbrix {

// One plug-in editor window: titled, closable and resizable, no minimise button, centred on the
// screen when made. It shows the unit's own editor when a layout wider than 0 is given, else an
// installed plug-in's own editor when it has one that can be shown (an X11 or Gtk editor from the
// editor host program, or embedded, the window taking its size and bounds and following its
// requests, fixed when the editor states no bounds; or external, in the editor's own window, this
// one then never shown but standing for it), else the generic editor, which says why the
// plug-in's own is not shown. Its content is at least 320 × 180; a smaller editor sits in its
// middle. It keeps the unit alive while open, runs `onClosed` once when it closes (however closed)
// and is then deleted.
// Main thread only.
class HostedPluginEditor;
class NativePluginEditor;

class PluginEditorWindow final : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize kMinimumContent { 320, 180 };

    PluginEditorWindow(std::shared_ptr<au::AudioUnit> unit,
        const std::shared_ptr<const au::ViewFactory>& layout, const QString& title,
        std::function<void()> onClosed);
    ~PluginEditorWindow() override;

    // The unit's own editor or the generic one.
    QWidget* editor() const { return m_editor; }
    bool showsOwnEditor() const { return m_ownEditor; }
    // The installed plug-in's own editor, when shown.
    NativePluginEditor* nativeEditor() const { return m_native; }
    // The installed plug-in's X11 or Gtk editor, shown from the editor host program.
    HostedPluginEditor* hostedEditor() const { return m_hosted; }
    // Shows, raises and activates the window, or an external editor's own window.
    void present();
    const std::shared_ptr<au::AudioUnit>& unit() const { return m_unit; }

    // The content size for an editor of `size`: at least the minimum each way.
    static QSize contentSize(QSize size);

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showOwnEditor(const QString& title);
    void showGeneric(const std::string& reason);
    void followEditor(QSize size);
    void fitEditor(QWidget* editor, QSize size, QSize minimum, QSize maximum);
    void releaseFit(QWidget* editor);
    void centre();
    void finish();

    std::shared_ptr<au::AudioUnit> m_unit;
    QWidget* m_editor = nullptr;
    NativePluginEditor* m_native = nullptr;
    HostedPluginEditor* m_hosted = nullptr;
    bool m_hostedShown = false;
    QVBoxLayout* m_box = nullptr;
    bool m_ownEditor = false;
    std::function<void()> m_onClosed;
};

} // namespace olbrix
