' A numeric or date conversion whose result a statement discards is 458, after the
' conversion's own errors; other built-ins may be called so.
On Error Resume Next
Sub Report(what)
  WScript.Echo what, Err.Number
  Err.Clear
End Sub
Call CInt(1) : Report "Call CInt(1)"
Call CLng("-1") : Report "Call CLng(""-1"")"
Call CByte(1) : Report "Call CByte(1)"
Call CCur(1) : Report "Call CCur(1)"
Call CDate(1) : Report "Call CDate(1)"
Call CDbl(1) : Report "Call CDbl(1)"
Call CSng(1) : Report "Call CSng(1)"
Call CInt(32767.5) : Report "Call CInt(32767.5)"
Call CInt(-32768.5) : Report "Call CInt(-32768.5)"
Call CByte("") : Report "Call CByte("""")"
Call CDate(Null) : Report "Call CDate(Null)"
Call Abs(-4) : Report "Call Abs(-4)"
Dim x
x = CInt(1) : Report "x = CInt(1)"
