// Two small form widgets of a document tab: the pair of transparency
// buttons that the object menu embeds, and the view manager dialog, whose
// list of own views and its two buttons have no behaviour.
#pragma once
#include <QDialog>
#include <QWidget>

class QPushButton;

namespace Ui {
class QtOcTransparencyButtons;
class QtOcViewManager;
} // namespace Ui

class QtOcTransparencyButtons : public QWidget {
    Q_OBJECT
  public:
    explicit QtOcTransparencyButtons(QWidget* parent = nullptr);
    ~QtOcTransparencyButtons() override;

    // "-": raises the transparency.
    QPushButton* getTransparencyUpButton() const;
    // "+": lowers it.
    QPushButton* getTransparencyDownButton() const;

  private:
    Ui::QtOcTransparencyButtons* ui;
};

class QtOcViewManager : public QDialog {
    Q_OBJECT
  public:
    explicit QtOcViewManager(QWidget* parent = nullptr);
    ~QtOcViewManager() override;

  signals:
    void closeRequested();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    Ui::QtOcViewManager* ui;
};
