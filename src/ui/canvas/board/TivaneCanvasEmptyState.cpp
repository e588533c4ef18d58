/*
 * Builds the panel and keeps its application buttons in step with a changing list. setApps reuses,
 * makes and retires buttons, setColumns changes only the number of columns, and both then run
 * placeButtons, which lays the buttons out afresh, and adjustSize, which needs that new layout to
 * size the panel. Clicks leave as the signals addSystemMix and addApp; the panel itself changes
 * nothing but its own widgets.
 */
#include "ui/canvas/board/TivaneCanvasEmptyState.h"

#include "ui/canvas/TivaneCanvasFont.h"
#include "ui/canvas/blocks/TivaneCanvasWideButton.h"
#include "ui/palettes/Tivane.h"
#include "ui/palettes/TivaneCanvasPalette.h"
#include "ui/symbols/Symbols.h"
#include "ui/widgets/Contrast.h"
#include "ui/widgets/OwnPalette.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace olbrix {

namespace {

constexpr int kButtonWidth = 280;

// The dashed rounded square with a plus in it.
class PlusTile final : public QWidget {
public:
    explicit PlusTile(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(64, 64);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(Tivane::lineSoft, 1.5, Qt::CustomDashLine);
        pen.setDashPattern({ 5 / 1.5, 4 / 1.5 });
        painter.setPen(pen);
        // Inset by half the 1.5 pen, so that the stroke ends exactly at the edge of the 64-point
        // square.
        painter.drawRoundedRect(QRectF(0.75, 0.75, 62.5, 62.5), 18, 18);
        Symbols::paint(painter, QRectF(21, 21, 22, 22), QStringLiteral("plus"), Tivane::accent);
    }
};

QLabel* centredLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    OwnPalette::setColour(*label, QPalette::WindowText, colour);
    return label;
}

TivaneCanvasWideButton* wideButton(const QString& title, const QColor& tint, QWidget* parent)
{
    auto* button = new TivaneCanvasWideButton(title, tint, true, parent);
    // Equal limits fix the width whatever the title, so two columns of buttons take 280 + 8 + 280
    // = 568 points.
    button->setMaximumWidth(kButtonWidth);
    button->setMinimumWidth(kButtonWidth);
    return button;
}

} // namespace

TivaneCanvasEmptyState::TivaneCanvasEmptyState(QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(new PlusTile(this), 0, Qt::AlignHCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(centredLabel(
        QStringLiteral("Nothing in the mix"), TivaneCanvasFont::system(14), QColor(0x9A, 0x9A, 0xA8), this));
    texts->addWidget(centredLabel(
        QStringLiteral("Patch something in \u2014 TOOLS on the left, or one tap below."),
        TivaneCanvasFont::system(11.5), Contrast::readableInk(QColor(0x55, 0x55, 0x5F), Tivane::bg), this));
    column->addLayout(texts);

    m_buttons = new QGridLayout;
    m_buttons->setSpacing(8);
    m_systemMix = wideButton(QStringLiteral("Add System Mix"), Tivane::accent, this);
    connect(m_systemMix, &QAbstractButton::clicked, this, &TivaneCanvasEmptyState::addSystemMix);
    column->addLayout(m_buttons);
    placeButtons();
}

void TivaneCanvasEmptyState::setColumns(int columns)
{
    // placeButtons divides by `m_columns`, so it must never be 0: here 0 becomes 1, and 5 becomes
    // 2.
    columns = std::clamp(columns, 1, 2);
    if (columns == m_columns)
        return;
    m_columns = columns;
    placeButtons();
    adjustSize();
}

// Row by row; a last button alone in its row stands in the middle.
void TivaneCanvasEmptyState::placeButtons()
{
    std::vector<TivaneCanvasWideButton*> order { m_systemMix };
    for (const auto& entry : m_apps)
        order.push_back(entry.button);
    for (auto* button : order)
        m_buttons->removeWidget(button);
    for (std::size_t i = 0; i < order.size(); ++i) {
        const int row = int(i) / m_columns;
        const int column = int(i) % m_columns;
        // With two columns, three buttons leave the third alone, so it spans both; four fill two
        // rows. With one column the span is 1 either way.
        const bool alone = i + 1 == order.size() && column == 0;
        m_buttons->addWidget(order[i], row, column, 1, alone ? m_columns : 1, Qt::AlignHCenter);
    }
}

void TivaneCanvasEmptyState::setApps(const std::vector<App>& apps)
{
    const std::size_t count = std::min(apps.size(), kMaxApps);
    std::vector<AppButton> kept;
    for (std::size_t i = 0; i < count; ++i) {
        const App& app = apps[i];
        // A match is taken out of `m_apps`, so what is left after the loop belongs to applications
        // no longer among the first three. An id listed twice finds nothing the second time and
        // gets a button of its own.
        const auto found = std::find_if(m_apps.begin(), m_apps.end(),
            [&](const AppButton& entry) { return entry.processObjectID == app.processObjectID; });
        TivaneCanvasWideButton* button = nullptr;
        if (found != m_apps.end()) {
            button = found->button;
            m_apps.erase(found);
        } else {
            button = wideButton(QString(), TivaneCanvasPalette::label, this);
            // Captured by value, since the button outlives `apps`. A reused button keeps this
            // connection, which stays right because it is matched by the same id.
            const std::uint32_t id = app.processObjectID;
            connect(button, &QAbstractButton::clicked, this, [this, id] { emit addApp(id); });
        }
        button->set(QStringLiteral("Add ") + app.name, TivaneCanvasPalette::label, true);
        // A child made while its parent is visible starts hidden, and a layout gives hidden
        // widgets no room.
        button->show();
        kept.push_back({ app.processObjectID, button });
    }
    // A button may be what was just clicked: it goes later.
    for (const auto& gone : m_apps) {
        m_buttons->removeWidget(gone.button);
        gone.button->hide();
        gone.button->deleteLater();
    }
    // placeButtons reads `m_apps`, so the new list must be in place first.
    m_apps = std::move(kept);
    placeButtons();
    adjustSize();
}

// The panel owns these buttons and a later setApps may delete them, so don't keep the pointers
// across it.
std::vector<TivaneCanvasWideButton*> TivaneCanvasEmptyState::appButtons() const
{
    std::vector<TivaneCanvasWideButton*> out;
    for (const auto& entry : m_apps)
        out.push_back(entry.button);
    return out;
}

} // namespace olbrix
