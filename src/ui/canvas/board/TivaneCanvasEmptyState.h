#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

class QGridLayout;

namespace olbrix {

class TivaneCanvasWideButton;

// What the board shows over an empty mix: a dashed plus, two lines of help, "Add System Mix"
// and one "Add …" button for each of the first three applications, in one column or, where the
// board is short, two. Buttons are kept by process id and updated in place. Main thread only.
class TivaneCanvasEmptyState final : public QWidget {
    Q_OBJECT

public:
    struct App {
        std::uint32_t processObjectID = 0;
        QString name;
        friend bool operator==(const App&, const App&) = default;
    };
    static constexpr std::size_t kMaxApps = 3;

    explicit TivaneCanvasEmptyState(QWidget* parent = nullptr);

    // Takes the first three of `apps`.
    void setApps(const std::vector<App>& apps);
    // The buttons in reading order over 1 or 2 columns; the panel takes its new size.
    void setColumns(int columns);
    int columns() const { return m_columns; }

    TivaneCanvasWideButton* systemMixButton() const { return m_systemMix; }
    // In list order.
    std::vector<TivaneCanvasWideButton*> appButtons() const;

signals:
    void addSystemMix();
    void addApp(std::uint32_t processObjectID);

private:
    struct AppButton {
        std::uint32_t processObjectID;
        TivaneCanvasWideButton* button;
    };

    void placeButtons();

    QGridLayout* m_buttons;
    int m_columns = 1;
    TivaneCanvasWideButton* m_systemMix;
    std::vector<AppButton> m_apps;
};

} // namespace olbrix
