#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <map>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace olbrix {

class FormSection;
class InsertsBlock;
class OutputPicker;
struct ListDestinationParts;

// One destination's section: header (with "trash" for a send), outputs, inserts. Main thread.
class DestinationSection final : public QWidget {
    Q_OBJECT

public:
    // `parts` must outlive the section.
    DestinationSection(const ListDestinationParts& parts, const QString& destinationID, bool isMain,
        const std::function<void(const QString&)>& requestPlugin, QWidget* parent = nullptr);
    void sync(const QString& name);

    QLabel* nameLabel() const { return m_name; }
    QLabel* symbol() const { return m_symbol; }
    QToolButton* removeButton() const { return m_remove; }
    OutputPicker* outputs() const { return m_outputs; }
    InsertsBlock* inserts() const { return m_inserts; }

private:
    QLabel* m_symbol = nullptr;
    QLabel* m_name = nullptr;
    QToolButton* m_remove = nullptr;
    OutputPicker* m_outputs = nullptr;
    InsertsBlock* m_inserts = nullptr;
};

// Every destination's section (kept by destination id), Main first, then the "Add Send" section.
// Main thread.
class DestinationsSection final : public QWidget {
    Q_OBJECT

public:
    // `parts` must outlive the section.
    DestinationsSection(const ListDestinationParts& parts, std::function<void(const QString&)> requestPlugin,
        QWidget* parent = nullptr);
    void sync();

    DestinationSection* section(const QString& destinationID) const;
    QPushButton* addSendButton() const { return m_addSend; }

private:
    const ListDestinationParts& m_parts;
    std::function<void(const QString&)> m_requestPlugin;
    QVBoxLayout* m_sections = nullptr;
    std::map<QString, DestinationSection*> m_byID;
    QPushButton* m_addSend = nullptr;
};

} // namespace olbrix
