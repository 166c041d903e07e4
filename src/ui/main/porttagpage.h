#pragma once

#include <QWidget>
#include <functional>

class QGroupBox;
class QLineEdit;
class QPushButton;
class TfrmPreSettingEdit;

// The "Input/Output Setting" page `tsPortTag`: a read-only label for every
// input and output, edited in the label editor. The labels are loaded,
// cleared and saved with the interface and the network device.
class PortTagPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int Ports = 8;

    explicit PortTagPage(TfrmPreSettingEdit &editor, QWidget *parent = nullptr);

    // Another group of the page, below the labels.
    void addGroup(QWidget *group);

    QString label(bool input, int n) const;
    // Labels are kept as one trimmed line.
    void setLabel(bool input, int n, const QString &text);
    void clear();

    // Told after the editor changed labels: the window saves them and shows
    // them wherever ports are listed.
    std::function<void()> labelsEdited;

    void btnEditInputPortTagClick() { editLabels(true); }
    void btnEditOutputPortTagClick() { editLabels(false); }

    QGroupBox *gbInputLabeling = nullptr;
    QGroupBox *gbOutputLabeling = nullptr;
    QLineEdit *leInputTag[Ports] = {};  // leInput1Tag ... leInput8Tag, tags 1-8
    QLineEdit *leOutputTag[Ports] = {}; // leOutput1Tag ... leOutput8Tag, tags 41-48
    QPushButton *btnEditInputPortTag = nullptr;
    QPushButton *btnEditOutputPortTag = nullptr;

private:
    QGroupBox *buildLabeling(bool inputs);
    void editLabels(bool inputs);

    TfrmPreSettingEdit &m_editor;
};
