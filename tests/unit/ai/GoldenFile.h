#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTest>

#include <vector>

// Long fixed texts are compared with files under golden/. On a mismatch the
// test prints a line diff ("-" expected, "+" actual); with
// VELMAR_UPDATE_GOLDEN=1 it rewrites the file instead.
namespace golden {

inline QString lineDiff(const QStringList& expected, const QStringList& actual) {
    const auto n = expected.size();
    const auto m = actual.size();
    // Longest common subsequence table, then a walk that prints the edits.
    std::vector<std::vector<int>> lcs(n + 1, std::vector<int>(m + 1, 0));
    for (auto i = n - 1; i >= 0; --i)
        for (auto j = m - 1; j >= 0; --j)
            lcs[i][j] = expected[i] == actual[j] ? lcs[i + 1][j + 1] + 1
                                                 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
    QString diff;
    qsizetype i = 0, j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && expected[i] == actual[j]) {
            ++i, ++j;
        } else if (i < n && (j == m || lcs[i + 1][j] >= lcs[i][j + 1])) {
            diff += QStringLiteral("-%1: %2\n").arg(i + 1).arg(expected[i]);
            ++i;
        } else {
            diff += QStringLiteral("+%1: %2\n").arg(j + 1).arg(actual[j]);
            ++j;
        }
    }
    return diff;
}

inline bool matches(const QString& fileName, const QString& actual) {
    const QString path = QStringLiteral(VELMAR_GOLDEN_DIR "/") + fileName;
    if (qEnvironmentVariableIntValue("VELMAR_UPDATE_GOLDEN") == 1) {
        QFile out(path);
        return out.open(QIODevice::WriteOnly) && out.write(actual.toUtf8()) >= 0;
    }
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        qWarning("golden file %s cannot be read", qPrintable(path));
        return false;
    }
    const QString expected = QString::fromUtf8(in.readAll());
    if (expected == actual)
        return true;
    qWarning("%s differs from the golden file:\n%s", qPrintable(fileName),
             qPrintable(lineDiff(expected.split(u'\n'), actual.split(u'\n'))));
    return false;
}

} // namespace golden
