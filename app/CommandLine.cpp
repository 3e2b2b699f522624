#include "CommandLine.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <string>
#include <vector>

#include "ControlClient.h"

namespace {

void Print(std::FILE* stream, const QString& text) {
  std::fputs(text.toLocal8Bit().constData(), stream);
}

}  // namespace

int HandleCommandLine(int argc, char** argv, std::string* board, RemoteOptions* remote) {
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
  const QCommandLineOption oscPort("osc-port",
                                   "Take OSC commands over UDP on PORT (on 127.0.0.1 unless --osc-address).",
                                   "PORT");
  const QCommandLineOption oscAddress(
      "osc-address", "Listen for OSC on ADDR instead: anyone who can reach it can play sounds.", "ADDR");
  const QCommandLineOption send(
      "send", "Pass a command to the running Jingler and exit: play N, quiet, loop N on|off.");
  parser.addOption(help);
  parser.addOption(version);
  parser.addOption(oscPort);
  parser.addOption(oscAddress);
  parser.addOption(send);
  parser.addPositionalArgument("board", "A board file to open at start; with --send, the command's words.",
                               "[BOARD.jingler | --send COMMAND...]");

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
  auto fail = [&](const QString& why) {
    Print(stderr, program + ": " + why + "\n\n" + usage());
    return 2;
  };
  const QStringList positional = parser.positionalArguments();
  const bool answers = parser.isSet(help) || parser.isSet(version);
  if (parser.isSet(send) && !answers) {
    std::vector<std::string> words;
    for (const QString& word : positional) words.push_back(word.toStdString());
    return SendControlCommand(words);
  }
  const bool isBoard = positional.size() == 1 && positional.first().endsWith(".jingler") && !answers;
  if (!positional.isEmpty() && !isBoard) {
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
  RemoteOptions options;
  if (parser.isSet(oscPort)) {
    bool ok = false;
    const uint port = parser.value(oscPort).toUInt(&ok);
    if (!ok || port == 0 || port > 65535)
      return fail("--osc-port takes a port number from 1 to 65535, not '" + parser.value(oscPort) + "'");
    options.OscPort = static_cast<int>(port);
  }
  if (parser.isSet(oscAddress)) {
    if (!parser.isSet(oscPort)) return fail("--osc-address needs --osc-port");
    options.OscAddress = parser.value(oscAddress).toStdString();
  }
  if (remote != nullptr) *remote = options;
  if (isBoard && board != nullptr) *board = positional.first().toLocal8Bit().toStdString();
  return -1;
}
