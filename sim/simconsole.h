#pragma once

#include <QString>

class VirtualMatrix;

// The small command language of matrixsim's standard input.
namespace SimConsole {

// Runs one line; returns what to show. Sets *quit for "quit".
QString execute(VirtualMatrix &sim, const QString &line, bool *quit);
QString helpText();

} // namespace SimConsole
