// The passive "About and Help" window: who made the program, how to use the clock.
#pragma once

#include <QWidget>
#include <array>

class QLabel;

namespace tempolino {

class AboutForm : public QWidget {
    Q_OBJECT
  public:
    AboutForm();

    // Shows the one About and Help window without blocking the caller: creates it if none
    // is open (so it opens in its initial state), else brings the open one to the front.
    static AboutForm* ShowSingle();

  private:
    QLabel* Picture1;
    QLabel* Label2;
    QLabel* Label3;
    std::array<QLabel*, 5> Label1;
};

}  // namespace tempolino
