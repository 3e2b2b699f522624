#include "CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// One row per option, in the order the usage text lists them: its names
// (the one-letter name first), the name of its value (none for a switch)
// and its line of help. Both the parser and the usage text are made from
// this table, so an option is added here alone; what it does is read in
// HandleCommandLine.
struct OptionRow {
  QStringList names;
  QString valueName;
  QString help;
};

const std::vector<OptionRow>& Options() {
  static const std::vector<OptionRow> rows = {
      {{"h", "help"}, {}, "Show this help and exit."},
      {{"v", "version"}, {}, "Show the program's name and version and exit."},
  };
  return rows;
}

// The arguments after the options, likewise: the name the help lists, how
// the usage line writes it, and its line of help.
struct ArgumentRow {
  QString name;
  QString syntax;
  QString help;
};

const std::vector<ArgumentRow>& Arguments() {
  static const std::vector<ArgumentRow> rows = {
      {"board", "[BOARD.jingler]", "A board file to open at start."},
  };
  return rows;
}

const char* const kDescription =
    "Jingler: a sound board of eight slots for live operators.\n"
    "Keys 1 to 8 play the slots, Ctrl silences all, F1 opens the help.\n"
    "The program keeps no settings; see jingler(1).\n";

// "-h, --help", or "--name <value>" for an option that takes one.
QString Spelled(const OptionRow& row) {
  QStringList spelled;
  for (const QString& name : row.names) spelled << (name.size() == 1 ? "-" : "--") + name;
  QString text = spelled.join(", ");
  if (!row.valueName.isEmpty()) text += " <" + row.valueName + ">";
  return text;
}

// The usage text, naming the program as it was called, without its folder.
// The help lines of options and arguments start in one column, two spaces
// after the longest name.
QString Usage(const QString& program) {
  qsizetype width = 0;
  for (const OptionRow& row : Options()) width = std::max(width, Spelled(row).size());
  for (const ArgumentRow& row : Arguments()) width = std::max(width, row.name.size());
  auto line = [&](const QString& name, const QString& help) {
    return "  " + name.leftJustified(width + 2) + help + "\n";
  };
  QString text = "Usage: " + program + " [options]";
  for (const ArgumentRow& row : Arguments()) text += " " + row.syntax;
  text += QString("\n") + kDescription + "\nOptions:\n";
  for (const OptionRow& row : Options()) text += line(Spelled(row), row.help);
  if (!Arguments().empty()) text += "\nArguments:\n";
  for (const ArgumentRow& row : Arguments()) text += line(row.name, row.help);
  return text;
}

void Print(std::FILE* stream, const QString& text) {
  std::fputs(text.toLocal8Bit().constData(), stream);
}

}  // namespace

int HandleCommandLine(int argc, char** argv, std::string* board) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const QString program = argc > 0 ? QFileInfo(arguments.first()).fileName() : "jingler";

  QCommandLineParser parser;
  for (const OptionRow& row : Options())
    parser.addOption(QCommandLineOption(row.names, row.help, row.valueName));

  if (!parser.parse(arguments)) {
    Print(stderr, program + ": " + parser.errorText() + "\n\n" + Usage(program));
    return 2;
  }
  const QStringList positional = parser.positionalArguments();
  if (positional.size() == 1 && positional.first().endsWith(".jingler") && !parser.isSet("help") &&
      !parser.isSet("version")) {
    if (board != nullptr) *board = positional.first().toLocal8Bit().toStdString();
    return -1;
  }
  if (!positional.isEmpty()) {
    Print(stderr, program + ": unexpected argument '" + positional.first() + "'\n\n" + Usage(program));
    return 2;
  }
  if (parser.isSet("help")) {
    Print(stdout, Usage(program));
    return 0;
  }
  if (parser.isSet("version")) {
    Print(stdout, QString("Jingler %1\n").arg(JINGLER_VERSION));
    return 0;
  }
  return -1;
}
