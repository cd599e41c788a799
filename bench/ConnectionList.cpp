// The saved-connection list with 1,000 connections in 20 groups, beside a
// QStandardItemModel tree of the same rows in a QTreeView: the list's first
// show (model, layout and one paint) and its answer to a drop (the rows
// rebuilt from the manager's new lists and one paint), against the tree
// built and shown, and a row moved between two groups of the tree and
// painted. A drop also writes the saved list and every manager reads it
// back; that full drop is timed on its own and printed beside a frame.
//
// Target: the list within 2x the tree on both counts. The program exits
// non-zero when it is not.
#include "FastestRuns.h"
#include "OffscreenBenchmarks.h"
#include "models/Connection.h"
#include "models/ConnectionGroup.h"
#include "services/ConnectionManager.h"
#include "utilities/PreferencesStore.h"
#include "utilities/UuidText.h"
#include "views/connection/ConnectionListDrop.h"
#include "views/connection/ConnectionListModel.h"
#include "views/connection/ConnectionListView.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <benchmark/benchmark.h>
#include <iostream>

using namespace vorn;

namespace {

constexpr int groupCount = 20;
constexpr int perGroup = 50;
constexpr double frameMilliseconds = 1000.0 / 60;
const QSize windowSize(800, 500);

struct Lists {
    QList<ConnectionGroup> groups;
    QList<Connection> connections;
};

const Lists& savedLists()
{
    static const Lists lists = [] {
        Lists made;
        const DatabaseType types[] = {DatabaseType::postgres, DatabaseType::mysql, DatabaseType::mariadb,
                                      DatabaseType::sqlite};
        const QDateTime created = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
        for (int g = 0; g < groupCount; ++g) {
            made.groups.append({QUuid::createUuid(), QStringLiteral("Group %1").arg(g + 1), false, created, g});
            for (int c = 0; c < perGroup; ++c) {
                Connection connection;
                connection.id = QUuid::createUuid();
                connection.name = QStringLiteral("connection %1-%2").arg(g + 1).arg(c + 1);
                connection.type = types[c % 4];
                connection.host = QStringLiteral("db%1.example.com").arg(c);
                connection.port = 5432;
                connection.database = QStringLiteral("app");
                connection.username = QStringLiteral("app");
                connection.createdAt = created;
                connection.pageSize = 1000;
                connection.groupId = made.groups.last().id;
                connection.sortOrder = c;
                if (c % 5 == 0)
                    connection.label = ConnectionLabel::production;
                made.connections.append(connection);
            }
        }
        return made;
    }();
    return lists;
}

void storeLists()
{
    QJsonArray groups, connections;
    for (const ConnectionGroup& group : savedLists().groups)
        groups.append(group.toJson());
    for (const Connection& connection : savedLists().connections)
        connections.append(connection.toJson());
    const std::unique_ptr<QSettings> store = PreferencesStore::open();
    store->clear();
    store->setValue(ConnectionManager::groupsKey, QString::fromUtf8(QJsonDocument(groups).toJson(QJsonDocument::Compact)));
    store->setValue(ConnectionManager::connectionsKey,
                    QString::fromUtf8(QJsonDocument(connections).toJson(QJsonDocument::Compact)));
}

void paint(QWidget& widget)
{
    QApplication::sendPostedEvents();
    widget.repaint();
}

void BM_ListFirstShow(benchmark::State& state)
{
    storeLists();
    ConnectionManager manager;
    for (auto _ : state) {
        ConnectionListView list(manager, [](const Connection&) {});
        list.resize(windowSize);
        list.show();
        paint(list);
    }
}
BENCHMARK(BM_ListFirstShow)->Apply(bench::fastestOfFive<benchmark::kMillisecond>);

QStandardItem* connectionItem(const Connection& connection, const QImage& icon)
{
    auto* item = new QStandardItem(connection.name);
    item->setData(icon, Qt::DecorationRole);
    item->setData(connection.id, Qt::UserRole);
    if (connection.label)
        item->setData(toString(*connection.label), Qt::UserRole + 1);
    return item;
}

// The tree the list is measured against: a group item per group with its
// connections as children, each with name, icon, id and label.
void fillTree(QStandardItemModel& model)
{
    QHash<DatabaseType, QImage> icons;
    for (const ConnectionGroup& group : savedLists().groups) {
        auto* groupItem = new QStandardItem(group.name);
        groupItem->setData(group.id, Qt::UserRole);
        model.appendRow(groupItem);
    }
    for (const Connection& connection : savedLists().connections) {
        if (!icons.contains(connection.type))
            icons.insert(connection.type, QImage(QStringLiteral(":/icons/") + toString(connection.type) + ".png"));
        const int group = int(savedLists().connections.indexOf(connection) / perGroup);
        model.item(group)->appendRow(connectionItem(connection, icons.value(connection.type)));
    }
}

// The tree filled, expanded, shown and painted once.
struct ShownTree {
    ShownTree()
    {
        fillTree(model);
        tree.setHeaderHidden(true);
        tree.setModel(&model);
        tree.expandAll();
        tree.resize(windowSize);
        tree.show();
        paint(tree);
    }
    QStandardItemModel model;
    QTreeView tree;
};

void BM_TreeFirstShow(benchmark::State& state)
{
    for (auto _ : state) {
        ShownTree shown;
        benchmark::DoNotOptimize(&shown);
    }
}
BENCHMARK(BM_TreeFirstShow)->Apply(bench::fastestOfFive<benchmark::kMillisecond>);

// The list over the stored lists, shown and painted once.
struct ShownList {
    ShownList()
    {
        list.resize(windowSize);
        list.show();
        paint(list);
    }
    ConnectionManager manager;
    ConnectionListView list{manager, [](const Connection&) {}};
};

// The list's answer to a drop: the manager's lists changed, the rows rebuilt
// and painted. The manager's reading of the store is left out here.
void BM_ListDropAnswer(benchmark::State& state)
{
    storeLists();
    ShownList shown;
    for (auto _ : state) {
        Q_EMIT shown.manager.connectionsChanged();
        paint(shown.list);
    }
}
BENCHMARK(BM_ListDropAnswer)->Apply(bench::fastestOfFive<benchmark::kMillisecond>);

// A drop from first to last: a connection of the first group goes before a
// row of the second, and back.
void BM_ListFullDrop(benchmark::State& state)
{
    storeLists();
    ShownList shown;
    const Connection& moved = savedLists().connections[0];
    const ConnectionGroup& first = savedLists().groups[0];
    const ConnectionGroup& second = savedLists().groups[1];
    const QString text = ConnectionListDrop::dragText(ConnectionListDrop::Kind::connection, moved.id);
    bool there = false;
    for (auto _ : state) {
        const ConnectionGroup& into = there ? first : second;
        const QUuid before = savedLists().connections[(there ? 0 : 1) * perGroup + 10].id;
        ConnectionDropTarget target{ConnectionDropTarget::Place::beforeRow, into.id, before};
        if (!ConnectionListDrop::apply(shown.manager, text, target))
            state.SkipWithError("the drop changed nothing");
        paint(shown.list);
        there = !there;
    }
}
BENCHMARK(BM_ListFullDrop)->Apply(bench::fastestOfFive<benchmark::kMillisecond>);

void BM_TreeDrop(benchmark::State& state)
{
    ShownTree shown;
    bool there = false;
    for (auto _ : state) {
        QStandardItem* from = shown.model.item(there ? 1 : 0);
        QStandardItem* into = shown.model.item(there ? 0 : 1);
        const QList<QStandardItem*> row = from->takeRow(there ? 10 : 0);
        into->insertRow(there ? 0 : 10, row);
        paint(shown.tree);
        there = !there;
    }
}
BENCHMARK(BM_TreeDrop)->Apply(bench::fastestOfFive<benchmark::kMillisecond>);

std::string decimalText(double value)
{
    return QString::number(value, 'f', 2).toStdString();
}

}  // namespace

int main(int argc, char** argv)
{
    const std::map<std::string, double> times = bench::runOffscreenBenchmarks(argc, argv);
    bool within = true;
    const auto compare = [&](const char* what, const char* list, const char* tree) {
        if (!times.contains(list) || !times.contains(tree))
            return;
        const double ratio = times.at(list) / times.at(tree);
        within = within && ratio <= 2.0;
        std::cout << what << ", " << groupCount * perGroup << " connections in " << groupCount
                  << " groups: " << decimalText(times.at(list)) << " ms, " << decimalText(ratio) << "x the tree ("
                  << decimalText(times.at(tree)) << " ms): " << (ratio <= 2.0 ? "within 2x" : "TOO SLOW") << '\n';
    };
    compare("first show", "BM_ListFirstShow", "BM_TreeFirstShow");
    compare("answer to a drop", "BM_ListDropAnswer", "BM_TreeDrop");
    if (times.contains("BM_ListFullDrop"))
        std::cout << "a drop with the saved list written and read back: " << decimalText(times.at("BM_ListFullDrop"))
                  << " ms; one frame is " << decimalText(frameMilliseconds) << " ms\n";
    return within ? 0 : 1;
}
