// The floor a Qt Widgets window starts from: one window of the page's size, a menu bar with one
// menu titled in Japanese (so that Qt reads a Japanese font, as the reader's menus make it) and a
// plain widget filled once, as the X client beside it is. The process benchmark
// holds the window's first page on screen against it.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QWidget>

namespace {

class Page : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.fillRect(40, 40, width() - 80, height() - 80, Qt::black);
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QMainWindow window;
  window.menuBar()->addMenu(QString::fromUtf8("ファイル"));
  window.setCentralWidget(new Page);
  window.resize(480, 800);
  window.show();
  return application.exec();
}
