#include "ModalScope.h"

namespace tarvo {

ModalScope::ModalScope(Kind kind) : outer_(innermost_) {
  innermost_ = kind;
  ++depth_;
}

ModalScope::~ModalScope() {
  --depth_;
  innermost_ = outer_;
}

QString ModalScope::describeInnermost() {
  switch (innermost_) {
    case Kind::Window: return QStringLiteral("mostrando uma janela modal");
    case Kind::Message: return QStringLiteral("mostrando uma mensagem");
    case Kind::Progress: return QStringLiteral("esperando uma instrução (janela de progresso)");
    case Kind::PrintDialog: return QStringLiteral("mostrando o diálogo de impressão");
    case Kind::FileDialog: return QStringLiteral("mostrando o diálogo de arquivo");
    case Kind::Printing: return QStringLiteral("imprimindo");
    case Kind::EventLoop: break;
  }
  return QStringLiteral("processando eventos");
}

}
