#pragma once

#include <QWidget>

class QLineEdit;

// The "Input/Output Setting" page `tsPortTag`: a read-only label for every
// input and output. The labels are loaded, cleared and saved with the
// interface and the network device.
class PortTagPage : public QWidget {
    Q_OBJECT
public:
    explicit PortTagPage(QWidget *parent = nullptr);

    QString label(bool input, int n) const;
    void setLabel(bool input, int n, const QString &text);
    void clear();

    QLineEdit *leInputTag[8] = {};  // leInput1Tag ... leInput8Tag, tags 1-8
    QLineEdit *leOutputTag[8] = {}; // leOutput1Tag ... leOutput8Tag, tags 41-48
};
