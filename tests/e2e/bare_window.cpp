// The yardstick for the console's start-up and idle cost: a bare Qt window of the console's size
// that shows one picture stretched over its client area, and nothing else.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <cstdio>

namespace {

class PictureWindow : public QWidget {
public:
    explicit PictureWindow(QImage picture) : picture_(std::move(picture)) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(rect(), picture_);
    }

private:
    QImage picture_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bare_window PICTURE\n");
        return 2;
    }
    QImage picture(QString::fromLocal8Bit(argv[1]));
    if (picture.isNull()) {
        std::fprintf(stderr, "bare_window: cannot read %s\n", argv[1]);
        return 2;
    }
    PictureWindow window(std::move(picture));
    window.setWindowTitle(QStringLiteral("bare window"));
    window.setGeometry(0, 0, 1022, 709);
    window.show();
    return app.exec();
}
