#pragma once
// The search dialogs for C++ callers: the four long-lived instances live from the
// library's load to LibExit, each made on the first read of its reference.
//
//   QVariant code = F_PesquisaGlobal5->Open("select codigo_empresa, razao_social from empresa",
//                                           1, 2, 3, pgWordSearch, "razao_social");
//
//   F_PesquisaGlobal5Report->parametrosPesquisa.Sql = "select 0 sel, codigo, nome from ...";
//   F_PesquisaGlobal5Report->parametrosPesquisa.utilizaMultiplasSelecao = true;
//   std::unique_ptr<QStringList> ticked = F_PesquisaGlobal5Report->Open();  // null: cancelled
#include "TF_PesquisaGlobal.h"
#include "TF_PesquisaGlobal2.h"
#include "TF_PesquisaGlobal5.h"
#include "TF_PesquisaGlobal5Report.h"
#include "SearchPredicate.h"
