// The yardstick of the start-up benchmark: a bare Qt window of the program's
// size that says when it first painted, as the program does.
#include <QApplication>
#include <QLabel>
#include <cstdio>

class BareWindow : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QLabel::paintEvent(event);
        if (!std::exchange(m_painted, true)) {
            std::fputs("[startup] bare window painted\n", stderr);
            std::fflush(stderr);
        }
    }

private:
    bool m_painted = false;
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    BareWindow window(QStringLiteral("A bare window"));
    window.resize(1280, 800);
    window.show();
    return app.exec();
}
