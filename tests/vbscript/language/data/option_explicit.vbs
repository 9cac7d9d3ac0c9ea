Option Explicit
Dim a
a = 1
WScript.Echo a
' Randomize is a statement; read as a value it is 13 here too, not an undefined variable.
On Error Resume Next
a = Randomize(0)
WScript.Echo "Randomize as a value", Err.Number
On Error GoTo 0
Sub UsesUndeclared
  q = 1
End Sub
UsesUndeclared
