#include "CommandLine.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <cstdio>

namespace {

void Print(std::FILE* stream, const QString& text) {
  std::fputs(text.toLocal8Bit().constData(), stream);
}

}  // namespace

int HandleCommandLine(int argc, char** argv, std::string* board) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const QString program = argc > 0 ? QFileInfo(arguments.first()).fileName() : "jingler";

  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Jingler: a sound board of eight slots for live operators.\n"
      "Keys 1 to 8 play the slots, Ctrl silences all, F1 opens the help.\n"
      "The program keeps no settings; see jingler(1).");
  const QCommandLineOption help({"h", "help"}, "Show this help and exit.");
  const QCommandLineOption version({"v", "version"}, "Show the program's name and version and exit.");
  parser.addOption(help);
  parser.addOption(version);
  parser.addPositionalArgument("board", "A board file to open at start.", "[BOARD.jingler]");

  // The usage line names the program as it was called, without its folder
  // (the parser has no application object to ask).
  auto usage = [&] {
    QString text = parser.helpText();
    const qsizetype from = text.indexOf("Usage: ") + 7;
    const qsizetype to = text.indexOf(" [options]", from);
    if (from >= 7 && to > from) text.replace(from, to - from, program);
    return text;
  };

  if (!parser.parse(arguments)) {
    Print(stderr, program + ": " + parser.errorText() + "\n\n" + usage());
    return 2;
  }
  const QStringList positional = parser.positionalArguments();
  if (positional.size() == 1 && positional.first().endsWith(".jingler") && !parser.isSet(help) &&
      !parser.isSet(version)) {
    if (board != nullptr) *board = positional.first().toLocal8Bit().toStdString();
    return -1;
  }
  if (!positional.isEmpty()) {
    Print(stderr, program + ": unexpected argument '" + parser.positionalArguments().first() +
                      "'\n\n" + usage());
    return 2;
  }
  if (parser.isSet(help)) {
    Print(stdout, usage());
    return 0;
  }
  if (parser.isSet(version)) {
    Print(stdout, QString("Jingler %1\n").arg(JINGLER_VERSION));
    return 0;
  }
  return -1;
}
