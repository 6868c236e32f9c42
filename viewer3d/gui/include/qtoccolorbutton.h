// A push button that holds one colour as its hex text ("#efebdc"): the
// colour as its picture, the text as its caption. A click lets the user
// choose another colour; the settings dialog reads the choice back from
// the caption.
#pragma once
#include <QPushButton>
#include <QString>

class QtOcColorButton : public QPushButton {
    Q_OBJECT
  public:
    // Connects its own click to onClick before anybody else can, so that
    // the colour is chosen before any other receiver of clicked runs.
    explicit QtOcColorButton(QWidget* parent = nullptr);
    // A plain button with a caption; no colour dialog on click.
    QtOcColorButton(const QString& text, QWidget* parent = nullptr);
    ~QtOcColorButton() override;

    // Kept as given, unchecked; the picture shows the colour the text
    // names (none for an empty or unknown text). Emits nothing.
    void setColor(const QString& hex);
    QString color() const { return m_color; }

  signals:
    // The user chose a colour (#rrggbb), also the one already held.
    void colorChanged(QString hex);

  public slots:
    void onClick(bool click);

  private:
    QString m_color;
};
