' Each line: an expression, its value and its subtype.
Dim re, i, seen, cases, c
Set re = New RegExp
re.Pattern = "b"
cases = Array( _
  Array("Empty And 1", Empty And 1), Array("Empty Or Empty", Empty Or Empty), _
  Array("Empty Xor 1", Empty Xor 1), Array("Not Empty", Not Empty), _
  Array("Round(True)", Round(True)), Array("CByte(True)", CByte(True)), _
  Array("CSng(0.1) = 0.1", CSng(0.1) = 0.1), Array("AscB(""a"")", AscB("a")), _
  Array("Not ""#FALSE#""", Not "#FALSE#"), Array("Not ""#TRUE#""", Not "#TRUE#"), _
  Array("re.Replace(""abc"", True)", re.Replace("abc", True)), _
  Array("vbMsgBoxHelpButton", vbMsgBoxHelpButton), _
  Array("CByte(0) Imp Null", CByte(0) Imp Null), Array("Null Imp CByte(255)", Null Imp CByte(255)))
For Each c In cases
  WScript.Echo c(0), c(1), TypeName(c(1))
Next
seen = ""
For i = "2" To "10" Step "4"
  seen = seen & i & ":" & TypeName(i) & " "
Next
WScript.Echo "For over strings:", seen
