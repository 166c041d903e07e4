#pragma once

#include <QTabWidget>
#include <functional>

// The page control `pcContainer`: tabs at the bottom; a change of page by the
// user is first put to the guard, which may refuse it silently.
class PageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit PageControl(QWidget *parent = nullptr);

    std::function<bool()> canChange; // the page-change guard

    // A change asked for by the user: honoured only when the guard allows it.
    bool requestPage(int index);
    int indexOfPage(const QString &objectName) const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
