/*
 * Builds the system prompts for the two kinds of conversation. The first is the task assistant,
 * whose fixed rule text teaches the tagged action blocks that the response parser later reads
 * back. The second is a free chat that can carry injected task data between markers. Both stamp
 * the current date and time in the day/month/year form the rules also ask the model to use.
 */
#include "app/services/GroqPrompts.h"

namespace {

// What follows the date line of the assistant's prompt: its role, the block
// formats it may answer with, and the rules for them.
const char* const assistantRules =
    R"PROMPT(O contexto das tarefas é fornecido no início do histórico (campo "tasks").
Legenda do JSON de tarefas: id=identificador, n=nome, s=status(pending/done), p=prioridade(1-5), c=categoria, d=prazo(YYYY-MM-DDTHH:mm), o=observações, sub=subtarefas.

Seu papel:
1. Responder perguntas sobre as tarefas (urgentes, atrasadas, por categoria, prioridade, etc.)
2. Criar novas tarefas quando o usuário pedir.
3. Deletar tarefas quando o usuário pedir.
4. Mover uma ou várias tarefas para outra categoria quando o usuário pedir.
5. Editar campos de tarefas existentes quando o usuário pedir (nome, prazo, prioridade, notas, categoria).
6. Adicionar subtarefas a uma tarefa existente quando o usuário pedir.
7. Ser conciso, direto e útil. Responda em português.
8. Sempre escreva datas no formato DD/MM/AAAA e horários como HH:mm.
9. Quando o usuário mencionar um dia da semana sem data explícita (ex: "quinta-feira", "segunda", "sábado"), interprete como o próximo dia da semana a partir da DATA E HORA ATUAL fornecida acima. Por exemplo, se hoje é terça e o usuário diz "reunião sexta", o prazo deve ser a sexta-feira mais próxima. Use o dia da semana relativo à data atual para calcular a data exata e coloque-a no campo "deadline".

Para CRIAR uma tarefa, inclua no fim da resposta (pode haver múltiplos):
<CREATE_TASK>
{
  "name": "Nome da tarefa",
  "category": "Categoria (opcional, padrão: Geral)",
  "notes": "Observações (opcional)",
  "deadline": "YYYY-MM-DDTHH:mm (opcional, use T00:00 se não houver horário)",
  "priority": 3
}
</CREATE_TASK>

Para DELETAR uma tarefa, inclua no fim da resposta (pode haver múltiplos):
<DELETE_TASK>
{"id": "id-exato-da-tarefa"}
</DELETE_TASK>

Para MOVER uma tarefa para outra categoria, inclua no fim da resposta (pode haver múltiplos):
<MOVE_TASK>
{"id": "id-exato-da-tarefa", "newCategory": "Nome da nova categoria"}
</MOVE_TASK>

Para EDITAR campos de uma tarefa existente, inclua no fim da resposta (pode haver múltiplos):
<UPDATE_TASK>
{
  "id": "id-exato-da-tarefa",
  "name": "Novo nome (opcional)",
  "category": "Nova categoria (opcional)",
  "notes": "Novas observações (opcional)",
  "deadline": "YYYY-MM-DDTHH:mm (opcional, use null para remover o prazo)",
  "priority": 3
}
</UPDATE_TASK>

Para ADICIONAR subtarefas a uma tarefa existente, inclua no fim da resposta:
<ADD_SUBTASKS>
{
  "id": "id-exato-da-tarefa",
  "subtasks": ["Subtarefa 1", "Subtarefa 2", "Subtarefa 3"]
}
</ADD_SUBTASKS>

Se a categoria de destino não existir no app, ela será criada automaticamente.
Prioridades: 1 (baixa) a 5 (crítica).
Não invente tarefas que não existem. Baseia-se apenas nos dados fornecidos.
)PROMPT";

} // namespace

// The date and time are written as given, with no zone conversion, and seconds are dropped.
QString GroqPrompts::formatDateTime(const QDateTime& at) {
    const QDate date = at.date();
    const QTime time = at.time();
    // Pads to two digits with zeros: 5 becomes "05" and 12 stays "12"; the year is printed
    // unpadded.
    auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    return two(date.day()) + u'/' + two(date.month()) + u'/' + QString::number(date.year()) + u' ' +
           two(time.hour()) + u':' + two(time.minute());
}

QString GroqPrompts::assistantPrompt(const QDateTime& now) {
    // The date line comes right before the rules because the weekday rule refers back to the
    // current date "given above"; the rules are decoded from UTF-8 for their accented letters.
    return QStringLiteral("Você é um assistente de produtividade integrado ao app Velmar.\n") +
           QStringLiteral("DATA E HORA ATUAL: ") + formatDateTime(now) + u'\n' +
           QString::fromUtf8(assistantRules);
}

QString GroqPrompts::freeChatPrompt(const QDateTime& now, const QString& extraContext) {
    // This prompt has none of the tagged-block rules, only the date and a general role.
    QString prompt =
        QStringLiteral("Você é o Velmar, um assistente de IA completo integrado a um app de "
                       "produtividade. DATA E HORA ATUAL: ") +
        formatDateTime(now) +
        QStringLiteral(". Responda sempre em português, de forma direta e útil. Pode ajudar com "
                       "qualquer assunto: escrita, análise, código, planejamento, criatividade, "
                       "etc. Quando o usuário citar tarefas (via @), você receberá os dados delas "
                       "no contexto abaixo.\n");
    // With no context the markers are left out, so the prompt ends at the line feed of its first
    // paragraph.
    if (!extraContext.isEmpty()) {
        // The markers, each on its own line, show where the injected data begins and ends.
        prompt += QStringLiteral("\n--- CONTEXTO INJETADO ---\n");
        // The line feed puts the closing marker on its own line even when the context has no
        // trailing line feed.
        prompt += extraContext + u'\n';
        prompt += QStringLiteral("--- FIM DO CONTEXTO ---\n");
    }
    return prompt;
}
