<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="de">
<context>
    <name>prob.049</name>
    <message>
        <location filename="prob.049" line="1"/>
        <source>OK</source>
        <comment>~OK</comment>
        <translation>OK</translation>
    </message>
    <message>
        <location filename="prob.049" line="2"/>
        <source>~A</source>
        <comment>~A</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="prob.049" line="3"/>
        <source>~B</source>
        <comment>~B</comment>
        <translation type="unfinished">~B</translation>
    </message>
    <message>
        <location filename="prob.049" line="4"/>
        <source>OK</source>
        <comment>~ok</comment>
        <extracomment>Duplicate key: the programs read line 1 only.</extracomment>
        <translation>wieder</translation>
    </message>
    <message>
        <location filename="prob.049" line="5"/>
        <source>(line 5)</source>
        <comment>~NOVALUE</comment>
        <extracomment>Line without &quot;=&quot;: kept as it is, nothing to translate.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="prob.049" line="6"/>
        <source>(line 6)</source>
        <comment> </comment>
        <translation>Wert</translation>
    </message>
    <message>
        <location filename="prob.049" line="7"/>
        <source>x</source>
        <comment>NOTILDE</comment>
        <translation>x</translation>
    </message>
    <message>
        <location filename="prob.049" line="8"/>
        <source>xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx</source>
        <comment>~LONG</comment>
        <translation>xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx</translation>
    </message>
    <message>
        <location filename="prob.049" line="9"/>
        <source>(line 9)</source>
        <comment></comment>
        <extracomment>Line without &quot;=&quot;: kept as it is, nothing to translate.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="prob.049" line="10"/>
        <source>(line 10)</source>
        <comment># comment</comment>
        <extracomment>Line without &quot;=&quot;: kept as it is, nothing to translate.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="prob.049" line="11"/>
        <source>a<byte value="x1"/>b	c<byte value="x7f"/></source>
        <comment>~CTL</comment>
        <translation>a<byte value="x1"/>b	c<byte value="x7f"/></translation>
    </message>
    <message>
        <location filename="prob.049" line="12"/>
        <source>&quot;quoted&quot; \back &lt;tag&gt; &amp;amp;</source>
        <comment>~Q</comment>
        <translation>&quot;quoted&quot; \back &lt;tag&gt; &amp;amp;</translation>
    </message>
    <message>
        <location filename="prob.049" line="13"/>
        <source>~A (line 13)</source>
        <comment>~A</comment>
        <extracomment>Duplicate key: the programs read line 2 only.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="prob.049" line="14"/>
        <source>spaced</source>
        <comment>  ~SP </comment>
        <translation> spaced </translation>
    </message>
    <message>
        <location filename="prob.049" line="15"/>
        <source>ü€</source>
        <comment>~U</comment>
        <translation>ü€</translation>
    </message>
    <message>
        <location filename="prob.049" line="16"/>
        <source>(line 16)</source>
        <comment></comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="prob.049" line="17"/>
        <source>(line 17)</source>
        <comment>~NOVALUE</comment>
        <extracomment>Line without &quot;=&quot;: kept as it is, nothing to translate. Duplicate key: the programs read line 5 only.</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
