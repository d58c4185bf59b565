// Line and bar charts over the category X axis, with the legend as toggle buttons above.

import { useTranslation } from 'react-i18next';
import { Bar, BarChart, CartesianGrid, Line, LineChart, ResponsiveContainer, Tooltip, XAxis, YAxis } from 'recharts';
import { colorAt } from './seriesColors.ts';

interface Props {
  kind: 'line' | 'bar';
  data: Record<string, unknown>[];
  series: string[];
  hidden: readonly string[];
  colors: readonly string[];
  onToggle(name: string): void;
}

const MARGIN = { top: 20, right: 30, left: 20, bottom: 80 };
const TICK = { fontSize: 12 };

export function CartesianView({ kind, data, series, hidden, colors, onToggle }: Props) {
  const { t } = useTranslation();
  const axes = [
    <CartesianGrid key="grid" strokeDasharray="3 3" />,
    <XAxis key="x" dataKey="x" type="category" angle={-45} textAnchor="end" height={80} interval="preserveStartEnd" tick={TICK} />,
    <YAxis key="y" tick={TICK} />,
    <Tooltip key="tip" />,
  ];
  const drawn = series.map((name, index) => {
    const common = { key: name, dataKey: `y${index}`, name, hide: hidden.includes(name), isAnimationActive: false };
    const color = colorAt(colors, index);
    return kind === 'line' ? (
      <Line {...common} type="monotone" stroke={color} activeDot={{ r: 8 }} />
    ) : (
      <Bar {...common} fill={color} />
    );
  });
  return (
    <div className="chart-canvas" data-testid="chart-canvas" data-kind={kind}>
      <div className="chart-legend">
        {series.map((name, index) => {
          const off = hidden.includes(name);
          return (
            <button
              key={name}
              type="button"
              className={`chart-legend-item${off ? ' off' : ''}`}
              title={off ? t('chart.show', { name }) : t('chart.hide', { name })}
              onClick={() => onToggle(name)}
            >
              <span className="chart-swatch" style={{ background: colorAt(colors, index) }} />
              {name}
            </button>
          );
        })}
      </div>
      <div className="chart-plot">
        <ResponsiveContainer width="100%" height="100%">
          {kind === 'line' ? (
            <LineChart data={data} margin={MARGIN}>
              {axes}
              {drawn}
            </LineChart>
          ) : (
            <BarChart data={data} margin={MARGIN}>
              {axes}
              {drawn}
            </BarChart>
          )}
        </ResponsiveContainer>
      </div>
    </div>
  );
}
