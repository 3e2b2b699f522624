#include "CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ControlClient.h"

namespace {

// One row per option, in the order the usage text lists them: its names
// (the one-letter name first), the name of its value (none for a switch)
// and its help. Both the parser and the usage text are made from this
// table, so an option is added here alone; what it does is read in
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
      {{"osc-port"},
       "PORT",
       "Take OSC commands over UDP on PORT (on 127.0.0.1 unless --osc-address)."},
      {{"osc-address"},
       "ADDR",
       "Listen for OSC on ADDR instead: anyone who can reach it can play sounds."},
      {{"send"},
       {},
       "Pass a command to the running Jingler and exit: play N, quiet, loop N on|off, level N DB, "
       "master DB, fade N, fadeall, output NAME|default, pfl N."},
  };
  return rows;
}

// The arguments after the options, likewise: the name the help lists and
// its help; kArgumentSyntax is how the usage line writes them.
struct ArgumentRow {
  QString name;
  QString help;
};

const std::vector<ArgumentRow>& Arguments() {
  static const std::vector<ArgumentRow> rows = {
      {"board", "A board file to open at start; with --send, the command's words."},
  };
  return rows;
}

const char* const kArgumentSyntax = "[BOARD.jingler | --send COMMAND...]";

const char* const kDescription =
    "Jingler: a sound board of eight slots for live operators.\n"
    "Keys 1 to 8 play the slots, Ctrl silences all, F1 opens the help.\n"
    "The program keeps no settings; see jingler(1).\n";

// Lines of the usage text end by column 79.
constexpr qsizetype kLineEnd = 79;

// "-h, --help", or "--name <value>" for an option that takes one.
QString Spelled(const OptionRow& row) {
  QStringList spelled;
  for (const QString& name : row.names) spelled << (name.size() == 1 ? "-" : "--") + name;
  QString text = spelled.join(", ");
  if (!row.valueName.isEmpty()) text += " <" + row.valueName + ">";
  return text;
}

// One entry of the lists: the name, then the help from `column` on, its
// words wrapped so that no line passes kLineEnd.
QString Entry(const QString& name, const QString& help, qsizetype column) {
  QString text = "  " + name.leftJustified(column - 2);
  qsizetype used = 0;
  for (const QString& word : help.split(' ', Qt::SkipEmptyParts)) {
    if (used > 0 && column + used + 1 + word.size() > kLineEnd) {
      text += "\n" + QString(column, ' ');
      used = 0;
    }
    if (used > 0) {
      text += ' ';
      ++used;
    }
    text += word;
    used += word.size();
  }
  return text + "\n";
}

// The usage text, naming the program as it was called, without its folder.
// The help of every option and argument starts in one column, two spaces
// after the longest name.
QString Usage(const QString& program) {
  qsizetype width = 0;
  for (const OptionRow& row : Options()) width = std::max(width, Spelled(row).size());
  for (const ArgumentRow& row : Arguments()) width = std::max(width, row.name.size());
  const qsizetype column = 2 + width + 2;
  QString text =
      "Usage: " + program + " [options] " + kArgumentSyntax + "\n" + kDescription + "\nOptions:\n";
  for (const OptionRow& row : Options()) text += Entry(Spelled(row), row.help, column);
  text += "\nArguments:\n";
  for (const ArgumentRow& row : Arguments()) text += Entry(row.name, row.help, column);
  return text;
}

void Print(std::FILE* stream, const QString& text) {
  std::fputs(text.toLocal8Bit().constData(), stream);
}

}  // namespace

int HandleCommandLine(int argc, char** argv, std::string* board, RemoteOptions* remote) {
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
  auto fail = [&](const QString& why) {
    Print(stderr, program + ": " + why + "\n\n" + Usage(program));
    return 2;
  };
  const QStringList positional = parser.positionalArguments();
  const bool answers = parser.isSet("help") || parser.isSet("version");
  if (parser.isSet("send") && !answers) {
    std::vector<std::string> words;
    for (const QString& word : positional) words.push_back(word.toStdString());
    return SendControlCommand(words);
  }
  const bool isBoard = positional.size() == 1 && positional.first().endsWith(".jingler") &&
                       !answers;
  if (!positional.isEmpty() && !isBoard)
    return fail("unexpected argument '" + positional.first() + "'");
  if (parser.isSet("help")) {
    Print(stdout, Usage(program));
    return 0;
  }
  if (parser.isSet("version")) {
    Print(stdout, QString("Jingler %1\n").arg(JINGLER_VERSION));
    return 0;
  }
  RemoteOptions options;
  if (parser.isSet("osc-port")) {
    bool ok = false;
    const uint port = parser.value("osc-port").toUInt(&ok);
    if (!ok || port == 0 || port > 65535)
      return fail("--osc-port takes a port number from 1 to 65535, not '" +
                  parser.value("osc-port") + "'");
    options.OscPort = static_cast<int>(port);
  }
  if (parser.isSet("osc-address")) {
    if (!parser.isSet("osc-port")) return fail("--osc-address needs --osc-port");
    options.OscAddress = parser.value("osc-address").toStdString();
  }
  if (remote != nullptr) *remote = options;
  if (isBoard && board != nullptr) *board = positional.first().toLocal8Bit().toStdString();
  return -1;
}
