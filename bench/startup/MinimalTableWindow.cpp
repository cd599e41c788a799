// The smallest Qt program that shows what Vorn's first window shows at its
// core: a table view in a window, mapped and painted. bench_StartupTime starts
// it beside the real vorn executable; it links Qt Widgets alone.
#include <QApplication>
#include <QStandardItemModel>
#include <QTableView>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QStandardItemModel model(4, 3);
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 3; ++column)
            model.setItem(row, column, new QStandardItem(QString::number(row * 3 + column)));
    }
    QTableView view;
    view.setWindowTitle(QStringLiteral("Minimal table window"));
    view.setModel(&model);
    view.resize(1200, 800);
    view.show();
    return application.exec();
}
